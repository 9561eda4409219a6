#!/bin/bash
# Plays the demo adventure in the real program, headless, from the two
# recorded walkthroughs: the main quest from the elder's letter to the well,
# and a round of the town's people. Each must end in its state.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cp -r "$VEK_DATA/." "$tmp/game"
rm -rf "$tmp/game/saves"

# play NAME: runs tests/fixtures/scripts/adventure_NAME.txt to its end.
play() {
    local input="$VEK_FIXTURES/scripts/adventure_$1.txt"
    local ticks=$(awk '/^[0-9]/ { n += $1 } END { print n + 40 }' "$input")
    "$VEK" --headless --input "$input" --ticks "$ticks" --state "$tmp/$1.json" --screenshot "$tmp/$1.png" \
        "$tmp/game" 2> "$tmp/$1.err" || fail "$1: the program failed: $(cat "$tmp/$1.err")"
    [ ! -s "$tmp/$1.err" ] || fail "$1: messages on standard error: $(cat "$tmp/$1.err")"
    expect "$1: screenshot" "$(pngsize "$tmp/$1.png")" 640x480
}

# The variables as name=value, and the items held as their names.
vars() { jsonget "$tmp/$1.json" '" ".join("%s=%d" % (v["name"], v["value"]) for v in j["vars"])'; }
items() { jsonget "$tmp/$1.json" '" ".join(j["items"][n]["name"] for n in j["inventory"] if n)'; }
rerecord="the walkthrough no longer plays through; if the game changed on purpose, record it again with
  VEK_RECORD=$VEK_FIXTURES/scripts/adventure_NAME.txt $VEK_BUILD/tests/vektests --gtest_filter=Adventure.Main (or .Town)"

play main
[ "$(jsonget "$tmp/main.json" 'j["map"]["title"]')" = Town ] || fail "main: $rerecord"
expect "main: variables" "$(vars main)" "quest=6 keytaken=1 gateopen=1 calm=1 finished=1"
expect "main: nothing left in hand" "$(items main)" ""
expect "main: walking" "$(jsonget "$tmp/main.json" 'j["paused"]')" 0
expect "main: no weather" "$(jsonget "$tmp/main.json" 'j["particlefx"]')" 0
expect "main: the script ended" "$(jsonget "$tmp/main.json" 'j["script"]["state"]')" seekobject
expect "main: last section" "$(jsonget "$tmp/main.json" 'j["script"]["section"]')" thanks
expect "main: no box" "$(jsonget "$tmp/main.json" 'j["textbox"]["boxh"]')" 0
expect "main: the view on the player" "$(jsonget "$tmp/main.json" 'j["map"]["track"]')" 0

play town
[ "$(jsonget "$tmp/town.json" 'j["map"]["title"]')" = Town ] || fail "town: $rerecord"
expect "town: variables" "$(vars town | sed 's/ bark=[123]//')" "fished=1 raining=1 race=1 wishes=1"
expect "town: the bread" "$(items town)" "Bread"
expect "town: rain" "$(jsonget "$tmp/town.json" 'j["particlefx"]')" 2
expect "town: the guard back in his place" "$(jsonget "$tmp/town.json" \
    '[(e["xpos"], e["ypos"]) for e in j["entities"] if e["name"] == "guard"][0]')" "(30, 46)"
echo "adventure: ok"
