#!/bin/bash
# A question in the real program, headless: the elder asks before his
# speech, and the answer chosen with the keyboard, Escape, the mouse or the
# gamepad is in the state at the end; while he waits, the pointer is on the first.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cp -r "$VEK_DATA/." "$tmp/game"
sed -i 's/^object elder {$/object elder {\n  ask pick { Ready, Aren? } |Yes| |Not yet| |Later| stop/' "$tmp/game/MAPS/TOWN.TXT"

# From the start to the elder, and a talk; the question waits 20 ticks later.
walk='8 RIGHT
32 UP
8 LEFT
32 UP
1 LEFT
1 ENTER
30'
answer() { # NAME INPUT WANTED
    printf '%s\n%s\n20\n' "$walk" "$2" > "$tmp/in.txt"
    "$VEK" --headless --input "$tmp/in.txt" --ticks 140 --state "$tmp/s.json" "$tmp/game"
    expect "$1" "$(jsonget "$tmp/s.json" '[v["value"] for v in j["vars"] if v["name"] == "pick"]')" "[$3]"
}
answer "Enter on the first" "1 ENTER" 1
answer "down twice, then Enter" "1 DOWN
1
1 DOWN
1
1 ENTER" 3
answer "Escape" "1 ESC" 0
answer "a click on the second" "mouse 100 28
1 MB1" 2
answer "the gamepad" "1 JOY_DOWN
1
1 JOY_B1" 2

# Waiting, the pointer stands on the first answer.
printf '%s\n' "$walk" > "$tmp/wait.txt"
"$VEK" --headless --input "$tmp/wait.txt" --ticks 112 --state "$tmp/w.json" "$tmp/game"
expect "waiting" "$(jsonget "$tmp/w.json" 'j["script"]["state"]')" askwait
expect "three answers" "$(jsonget "$tmp/w.json" 'len(j["gui"]["areas"])')" 3
expect "shown" "$(jsonget "$tmp/w.json" 'j["script"]["answers"]')" 3
expect "asked" "$(jsonget "$tmp/w.json" 'j["script"]["asked"]')" pick
expect "the pointer on the first" "$(jsonget "$tmp/w.json" 'j["pointer"]["y"]')" 22
echo "ask: ok"
