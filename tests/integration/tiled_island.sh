#!/bin/bash
# Tiled's own example map rpg/island.tmx (layers Ground, Fringe, Over; a
# tileset of 36 columns with ids up to 805), fetched from Debian's tiled
# package, with an entities layer put between Fringe and Over: tmx2vek builds
# its sheet, and the real program plays the map headless.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && apt-get download tiled > "$tmp/apt.log" 2>&1) ||
    fail "cannot download Debian's tiled package for its example maps: $(tail -1 "$tmp/apt.log")"
dpkg -x "$tmp"/tiled_*.deb "$tmp/tiled" || fail "cannot unpack the tiled package"
island=$(find "$tmp/tiled" -path '*rpg/island.tmx' | head -1)
[ -n "$island" ] || fail "the tiled package holds no rpg/island.tmx"
python3 - "$island" "$(dirname "$island")/vekisland.tmx" <<'PY'
import sys
text = open(sys.argv[1]).read()
at = text.index('<layer name="Over"')
entities = ('<objectgroup name="entities">\n'
            '  <object id="900" name="player" x="320" y="320"/>\n'
            '  <object id="901" name="sign" x="320" y="384">\n'
            '   <properties><property name="sprite" type="int" value="3"/></properties>\n'
            '  </object>\n'
            ' </objectgroup>\n ')
open(sys.argv[2], "w").write(text[:at] + entities + text[at:])
PY

makegame "$tmp/game"
"$VEK_BUILD/tmx2vek" "$(dirname "$island")/vekisland.tmx" "$tmp/game/MAPS/ISLAND.VEK" 2> "$tmp/warnings" ||
    fail "tmx2vek refused the island: $(cat "$tmp/warnings")"
for f in MAPS/ISLAND.VEK GFX/ISLAND.PCX GFX/ISLANDBG.PCX; do
    [ -s "$tmp/game/$f" ] || fail "tmx2vek wrote no $f"
done
grep -q 'tile 148 has an animation of 4 frames' "$tmp/warnings" ||
    fail "no warning for the four-frame water animation: $(cat "$tmp/warnings")"
printf '[startup]\nstartsong = TOWN.XM\nstartmap = ISLAND.VEK\n' > "$tmp/game/gamedata/game.ini"

# Walk one cell right, then one down.
printf '8 RIGHT\n8 DOWN\n' > "$tmp/walk.txt"
"$VEK" --headless --input "$tmp/walk.txt" --ticks 24 --state "$tmp/s.json" --screenshot "$tmp/shot.png" "$tmp/game" \
    2> "$tmp/err" || fail "the game did not play the island: $(cat "$tmp/err")"
expect "sheet" "$(jsonget "$tmp/s.json" 'j["map"]["tilename"]')" ISLAND.PCX
expect "background" "$(jsonget "$tmp/s.json" 'j["map"]["backname"]')" ISLANDBG.PCX
expect "player column" "$(jsonget "$tmp/s.json" 'j["entities"][0]["xpos"]')" 21
expect "player row" "$(jsonget "$tmp/s.json" 'j["entities"][0]["ypos"]')" 21
expect "the sign" "$(jsonget "$tmp/s.json" '(j["entities"][1]["name"], j["entities"][1]["sprite"])')" "('sign', 3)"
# Distinct tiles of both layers (ground row 0 is the animation table).
tiles=$(jsonget "$tmp/s.json" 'len(set(b for k in ("ground", "upper") for r in j["map"]["grids"][k][1 if k == "ground" else 0:] for b in bytes.fromhex(r)) - {0})')
[ "$tiles" -ge 170 ] && [ "$tiles" -le 230 ] || fail "the island makes $tiles distinct tiles, about 200 expected"
# The island is drawn: no mask colour shows, and the frame is not one colour.
magenta=$(convert "$tmp/shot.png" -fill black +opaque '#ff00ff' -fill white -opaque '#ff00ff' -format '%[fx:mean*w*h]' info:)
expect "mask-coloured pixels on screen" "${magenta%.*}" 0
colours=$(convert "$tmp/shot.png" -format '%k' info:)
[ "$colours" -gt 40 ] || fail "the frame shows only $colours colours"
echo "tiled_island: ok ($tiles tiles)"
