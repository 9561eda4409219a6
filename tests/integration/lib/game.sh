# Shared by the integration tests: a scratch copy of the demo game with a
# small walking field as its start map, and the checks the tests use.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# makegame DIR: the demo game in DIR, starting on MAPS/WALK.VEK, an open field
# of 40x30 cells walled at its border (ground tile 1, a sand patch of trail
# tiles at columns 12-14 of row 5), with the player at (5, 5) and a sign at
# (5, 8).
makegame() {
    local dir=$1
    cp -r "$VEK_DATA/." "$dir"
    rm -rf "$dir/saves"
    python3 - "$dir/MAPS/WALK.VEK" <<'PY'
import struct, sys
W = 128
def name(s): return s.encode().ljust(16, b"\0")
ground = bytearray([1] * W * W)
upper = bytearray(W * W)
coll = bytearray(W * W)
for y in range(W):
    for x in range(W):
        if x < 1 or x > 40 or y < 1 or y > 30:
            coll[y * W + x] = 1
for x in (12, 13, 14):
    ground[5 * W + x] = 248
ents = [("player", 1, 5, 5, 0, 0, 1, 1, 0), ("sign", 3, 5, 8, 0, 0, 1, 1, 0)]
out = name("Walk") + name("WALK.TXT") + name("TOWN.PCX") + name("TOWNBG.PCX")
out += bytes(ground) + bytes(upper) + bytes(coll) + struct.pack("<i", len(ents))
for n, sprite, x, y, wander, touch, active, solid, facing in ents:
    out += name(n) + struct.pack("<hbbBBBBB", sprite, x, y, wander, touch, active, solid, facing)
open(sys.argv[1], "wb").write(out)
PY
    printf '=EOF=\n' > "$dir/MAPS/WALK.TXT"
    printf '[startup]\nstartsong = TOWN.XM\nstartmap = WALK.VEK\n' > "$dir/gamedata/game.ini"
    printf '[graphics]\nscanlines = 0\nfullscreen = 0\n' > "$dir/gfx.ini"
}

# jsonget FILE EXPR: a value from a state JSON file (EXPR in Python, on j).
jsonget() {
    python3 -c "import json,sys; j=json.load(open(sys.argv[1])); print($2)" "$1"
}

# expect NAME GOT WANTED
expect() {
    [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# pngsize FILE: WIDTHxHEIGHT of a PNG file, or "not a PNG".
pngsize() {
    python3 -c "
import struct, sys
b = open(sys.argv[1], 'rb').read(24)
print('%dx%d' % struct.unpack('>II', b[16:24]) if b[:8] == b'\\x89PNG\\r\\n\\x1a\\n' else 'not a PNG')" "$1"
}

# startxvfb DIR [WxHxDEPTH]: an Xvfb of its own (800x600x24 unless given) on
# a display it picks itself (so tests running side by side never collide);
# sets DISPLAY and xvfb (its pid).
startxvfb() {
    Xvfb -displayfd 3 -screen 0 "${2:-800x600x24}" -nolisten tcp 3> "$1/xvfb.display" > "$1/xvfb.log" 2>&1 &
    xvfb=$!
    for i in $(seq 100); do [ -s "$1/xvfb.display" ] && break; sleep 0.1; done
    [ -s "$1/xvfb.display" ] || fail "Xvfb did not start: $(cat "$1/xvfb.log")"
    export DISPLAY=":$(head -1 "$1/xvfb.display")"
}
