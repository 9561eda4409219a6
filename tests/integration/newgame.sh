#!/bin/bash
# docs/newgame.md as a newcomer follows it: every ```sh block, in order, run
# by bash in an empty folder, with the project's build where the tutorial
# says it is (~/vek/build). The game is played headless for a few seconds
# where the tutorial opens its window. Then the game it made is checked: it
# lints clean, the walk the tutorial records ends the quest with the lantern,
# and rebuilding without a change runs no tool.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
doc="$(dirname "$0")/../../docs/newgame.md"

mkdir -p "$tmp/home/vek" "$tmp/work"
ln -s "$VEK_BUILD" "$tmp/home/vek/build"
{
    echo 'set -euo pipefail'
    echo 'vek() { if [ "$1" = --window ]; then shift; command vek --headless --ticks 120 "$@"; else command vek "$@"; fi; }'
    awk '/^```sh$/ { on = 1; next } /^```$/ { on = 0 } on' "$doc"
} > "$tmp/steps.sh"
[ "$(grep -c veknew "$tmp/steps.sh")" -ge 8 ] || fail "the tutorial's commands were not found in $doc"
(cd "$tmp/work" && HOME="$tmp/home" bash "$tmp/steps.sh") > "$tmp/out" 2>&1 ||
    fail "a step of the tutorial failed: $(tail -5 "$tmp/out")"

game="$tmp/work/mygame"
"$VEK_BUILD/veklint" --werror "$game" > "$tmp/lint" 2>&1 || fail "the tutorial's game does not lint clean: $(cat "$tmp/lint")"
state="$tmp/work/state.json"
expect "the quest at the end of the walk" "$(jsonget "$state" "[v['value'] for v in j['vars'] if v['name'] == 'quest']")" "[3]"
expect "the lantern in the inventory" "$(jsonget "$state" "j['inventory'][0]")" "2"
expect "the map the walk ends on" "$(jsonget "$state" "j['map']['title']")" "house"
expect "the song" "$(grep -c 'song Home' "$game/sound/home.score")" "1"
[ -s "$game/MUSIC/HOME.XM" ] || fail "the tutorial's song was not built"

out=$("$VEK_BUILD/veknew" build "$game")
expect "a rebuild with nothing changed" "$out" ""
touch "$game/gamedata/items.txt"
out=$("$VEK_BUILD/veknew" build "$game")
expect "a rebuild after one source changed" "$out" "veknew: vekdata $game/gamedata/items.txt $game/gamedata/items.dat"
# A picture source named NAME.png.txt is drawn as a PNG, GFX/NAME.PNG.
printf 'include palette.txt\nsheet 16 16\nrect 0 0 8 8 k\n' > "$game/art/sign.png.txt"
"$VEK_BUILD/veknew" build "$game" > /dev/null || fail "veknew build with a PNG picture source"
expect "the PNG picture's first bytes" "$(head -c 4 "$game/GFX/SIGN.PNG" | od -An -c | tr -d ' ')" '211PNG'
[ ! -e "$game/GFX/SIGN.PNG.PCX" ] || fail "a PNG source drew a PCX too"
status=0; "$VEK_BUILD/veknew" new "$game" 2> "$tmp/err" || status=$?
expect "veknew new on a folder that is there" "$status" "1"
echo "newgame: ok"
