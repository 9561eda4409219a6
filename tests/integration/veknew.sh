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
refuse "an entity on no map" 1 "no Tiled map with an entities layer" "$new" entity "$tmp/game/gfx.ini" cat 3 3
refuse "a cell that is no number" 1 "not \"left\"" "$new" entity "$tmp/game/tiled/start.tmx" cat left 3
refuse "a property without a value" 1 "\"sprite\" is no KEY=VALUE" \
    "$new" entity "$tmp/game/tiled/start.tmx" cat 3 3 sprite
[ ! -e "$tmp/game/tiled/cellar.tmx" ] || fail "a refused map left tiled/cellar.tmx"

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
echo "veknew: ok"
