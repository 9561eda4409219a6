#!/bin/bash
# veknew's refusals: each a one-line message naming the cause and exit
# status 1 (2 for a wrong command line), with nothing half made; a build
# stops at the first source its tool refuses.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
new="$VEK_BUILD/veknew"
"$new" new "$tmp/game" > /dev/null || fail "veknew new"

# refuse NAME STATUS FRAGMENT COMMAND...
refuse() {
    local name=$1 want=$2 fragment=$3; shift 3
    local status=0
    "$@" > "$tmp/out" 2> "$tmp/err" || status=$?
    expect "$name: exit status" "$status" "$want"
    grep -qF -- "$fragment" "$tmp/err" || fail "$name: message lacks '$fragment': $(cat "$tmp/err")"
}
refuse "no command" 2 "usage: veknew" "$new"
refuse "an unknown command" 2 "usage: veknew" "$new" make "$tmp/game"
refuse "a new game where a folder is" 1 "already there" "$new" new "$tmp/game"
refuse "a floor that is no tile" 1 "1 to 255, not 0" "$new" map "$tmp/game" cellar 0
refuse "a map that is there" 1 "there is a map of that name already" "$new" map "$tmp/game" start 5
refuse "a floor past a tileset's tiles" 1 "the floor is a tile of collision.tsx, 0 to 1, not 5" \
    "$new" map "$tmp/game" cellar 5 collision.tsx
refuse "a tileset that is not there" 1 "no Tiled tileset with a tile count" "$new" map "$tmp/game" cellar 5 nothing.tsx
refuse "an entity on no map" 1 "no Tiled map with an entities layer" "$new" entity "$tmp/game/gfx.ini" cat 3 3
refuse "a cell that is no number" 1 "not \"left\"" "$new" entity "$tmp/game/tiled/start.tmx" cat left 3
refuse "a property without a value" 1 "\"sprite\" is no KEY=VALUE" \
    "$new" entity "$tmp/game/tiled/start.tmx" cat 3 3 sprite
[ ! -e "$tmp/game/tiled/cellar.tmx" ] || fail "a refused map left tiled/cellar.tmx"

# A new game's folder named as an option, for help, or not at all makes
# nothing, in the current folder either; a name with a quote is a name.
mkdir "$tmp/here"
cd "$tmp/here"
refuse "a new game named as an option" 2 "veknew: new: no option -dash; a folder of that name is ./-dash" "$new" new -dash
refuse "a new game with no name" 2 "veknew: the new game's folder has no name" "$new" new ""
"$new" new --help > "$tmp/out" || fail "veknew new --help failed"
grep -q "^usage: veknew new DIR" "$tmp/out" || fail "veknew new --help: $(cat "$tmp/out")"
expect "what those made in the current folder" "$(ls -A)" ""
cd "$tmp"
"$new" new "$tmp/it's mine" > /dev/null || fail "veknew new with a quote in the folder's name"
[ -s "$tmp/it's mine/MAPS/START.VEK" ] || fail "the game with a quote in its folder's name was not built"

# A new game whose making fails half way (here its first tool) leaves nothing.
mkdir "$tmp/tools"
cp "$new" "$tmp/tools/veknew"
ln -s "$VEK_DATA" "$tmp/tools/demo"  # the demo's sources beside it, as in a build folder
printf '#!/bin/sh\necho "vekart: broken" >&2\nexit 1\n' > "$tmp/tools/vekart"
chmod +x "$tmp/tools/vekart"
refuse "a new game whose tool fails" 1 "cannot make Tiled's tileset" "$tmp/tools/veknew" new "$tmp/half"
[ ! -e "$tmp/half" ] || fail "a new game that failed left its folder: $(ls "$tmp/half")"

# A picture in tiled/ that no step draws (a tileset's from elsewhere) is a
# source of the maps: changed, they are made again.
cp -a "$tmp/game" "$tmp/pictured"
cp "$tmp/pictured/tiled/collision.png" "$tmp/pictured/tiled/beach.png"
"$new" build "$tmp/pictured" > /dev/null || fail "a build with a picture from elsewhere failed"
expect "a rebuild with nothing changed" "$("$new" build "$tmp/pictured")" ""
touch "$tmp/pictured/tiled/beach.png"
expect "a rebuild after the picture changed" "$("$new" build "$tmp/pictured")" \
    "veknew: tmx2vek $tmp/pictured/tiled/start.tmx $tmp/pictured/MAPS/START.VEK"

# Built into a folder of its own (--out), the game folder is only read, as
# a read-only source tree is: the copy takes its files but those the build
# makes (here left from a build in place, made again) and its saves, and
# a later build copies and makes only what changed.
cp -a "$tmp/game" "$tmp/src"
mkdir "$tmp/src/saves"; echo "a save" > "$tmp/src/saves/slot1.sav"
listing() { (cd "$1" && find . -type f -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
listing "$tmp/src" > "$tmp/src.before"
chmod -R a-w "$tmp/src"
out=$("$new" build "$tmp/src" --out "$tmp/built") || fail "a build with --out failed"
grep -qxF "veknew: tmx2vek $tmp/built/tiled/start.tmx $tmp/built/MAPS/START.VEK" <<< "$out" ||
    fail "the map was not made in the out folder: $out"
listing "$tmp/src" > "$tmp/src.after"
cmp -s "$tmp/src.before" "$tmp/src.after" || fail "a build with --out changed its game folder: $(diff "$tmp/src.before" "$tmp/src.after")"
for f in MAPS/START.TXT gamedata/game.ini gfx.ini art/tiles.txt MAPS/START.VEK GFX/TILES.PCX sfx/select.wav; do
    [ -s "$tmp/built/$f" ] || fail "the out folder has no $f"
done
[ ! -e "$tmp/built/saves" ] || fail "the saves were copied into the out folder"
[ -w "$tmp/built/gfx.ini" ] || fail "the copy of a read-only source cannot be written"
expect "a build with --out, nothing changed" "$("$new" build "$tmp/src" --out "$tmp/built")" ""
chmod u+w "$tmp/src/MAPS" "$tmp/src/MAPS/START.TXT" "$tmp/src/art" "$tmp/src/art/back.txt"
echo "=EOF=" > "$tmp/src/MAPS/START.TXT"
echo "clear 1" >> "$tmp/src/art/back.txt"
expect "a build with --out after two sources changed" "$("$new" build "$tmp/src" --out "$tmp/built")" \
    "veknew: vekart draw $tmp/built/art/back.txt $tmp/built/GFX/BACK.PCX"
cmp -s "$tmp/src/MAPS/START.TXT" "$tmp/built/MAPS/START.TXT" || fail "a changed script was not copied again"
chmod -R u+w "$tmp/src"

# A built file whose source is gone is named, and left.
cp -a "$tmp/game" "$tmp/gone"
rm "$tmp/gone/tiled/start.tmx" "$tmp/gone/sound/start.score"
out=$("$new" build "$tmp/gone") || fail "a build after sources were removed failed"
expect "what a build says of files without a source" "$out" \
"veknew: MAPS/START.VEK has no source (no tiled/start.tmx): the game still reads it; remove it if its source is gone for good
veknew: MUSIC/START.XM has no source (no sound/start.score): the game still reads it; remove it if its source is gone for good"

echo "track broken" >> "$tmp/game/sound/start.score"
refuse "a score its tool refuses" 1 "veknew: vekmusic $tmp/game/sound/start.score $tmp/game/MUSIC/START.XM failed" \
    "$new" build "$tmp/game"
grep -q "^vekmusic: " "$tmp/err" || fail "the tool's own message is not passed on: $(cat "$tmp/err")"
# Each new game has an id of its own, one folder name, which the game takes
# for its saves and the player's settings: two games of one folder name
# made apart differ.
mkdir -p "$tmp/one" "$tmp/two"
"$new" new "$tmp/one/quest" > /dev/null 2>&1 || fail "veknew new one/quest failed"
"$new" new "$tmp/two/quest" > /dev/null 2>&1 || fail "veknew new two/quest failed"
id1=$(sed -n 's/^id=//p' "$tmp/one/quest/gamedata/game.ini")
id2=$(sed -n 's/^id=//p' "$tmp/two/quest/gamedata/game.ini")
[[ "$id1" =~ ^quest-[0-9a-f]{8}$ ]] || fail "the new game's id is '$id1', not quest- and eight hex digits"
[ "$id1" != "$id2" ] || fail "two new games share the id $id1"
# Its title, the window's, is its folder's name in printable ASCII.
"$new" new "$tmp/one/Caf$(printf '\xc3\xa9') quest" > /dev/null 2>&1 || fail "veknew new with an accented name failed"
expect "a new game's title" "$(sed -n 's/^title=//p' "$tmp/one/quest/gamedata/game.ini")" quest
expect "an accented new game's title" "$(sed -n 's/^title=//p' "$tmp/one/Caf"*" quest/gamedata/game.ini")" "Caf- quest"
echo "veknew: ok"
