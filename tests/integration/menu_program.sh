#!/bin/bash
# The menu in the real program, played from input scripts: the confirmed Exit
# ends the program, the state JSON shows the menu, its click areas, the
# pointer and the release wait, and the screenshot shows the menu's box.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"

# Exit and yes: the program ends on that tick, long before its limit.
{ press ESC; click 35 50; click 140 127; } > "$tmp/exit.in"
"$VEK" --headless --input "$tmp/exit.in" --ticks 500 --state "$tmp/exit.json" "$tmp/game"
expect "ended by Exit at" "$(jsonget "$tmp/exit.json" 'j["tick"]')" $(($(ticks "$tmp/exit.in") - 1))
expect "exitme" "$(jsonget "$tmp/exit.json" 'j["exitme"]')" 1
expect "walking again" "$(jsonget "$tmp/exit.json" 'j["paused"]')" 0

# Escape held on: the menu is open and waits for the release.
printf '3 ESC\n' > "$tmp/held.in"
"$VEK" --headless --input "$tmp/held.in" --ticks 3 --state "$tmp/held.json" "$tmp/game"
expect "held: mode" "$(jsonget "$tmp/held.json" 'j["paused"]')" 4
expect "held: waitkeyoff" "$(jsonget "$tmp/held.json" 'j["waitkeyoff"]')" 1
expect "held: screen" "$(jsonget "$tmp/held.json" 'j["menu"]["curscreen"]')" 1
expect "held: pointer on Continue" "$(jsonget "$tmp/held.json" '(j["pointer"]["x"], j["pointer"]["y"])')" "(35, 10)"

# The slot list, then the arrow key down: its areas, the pointer on slot 2.
{ press ESC; click 35 40; press DOWN; } > "$tmp/slots.in"
"$VEK" --headless --input "$tmp/slots.in" --ticks "$(ticks "$tmp/slots.in")" --state "$tmp/slots.json" \
    --screenshot "$tmp/slots.png" "$tmp/game"
expect "slots: screen" "$(jsonget "$tmp/slots.json" 'j["menu"]["curscreen"]')" 2
expect "slots: selected" "$(jsonget "$tmp/slots.json" 'j["menu"]["selected"]')" 0
expect "slots: the last slot file built" "$(jsonget "$tmp/slots.json" 'j["menu"]["filename"]')" saves/slot4.sav
expect "slots: released" "$(jsonget "$tmp/slots.json" 'j["waitkeyoff"]')" 0
expect "slots: current" "$(jsonget "$tmp/slots.json" 'j["gui"]["current"]')" 1
expect "slots: pointer" "$(jsonget "$tmp/slots.json" '(j["pointer"]["x"], j["pointer"]["y"])')" "(150, 70)"
areas='[(a["x1"], a["y1"], a["x2"], a["y2"], a["id"]) for a in j["gui"]["areas"]]'
expect "slots: areas" "$(jsonget "$tmp/slots.json" "$areas")" \
    "[(100, 5, 200, 45, 1), (100, 50, 200, 90, 2), (100, 95, 200, 135, 3), (100, 140, 200, 180, 4)]"

# The screenshot: each game pixel is 2x2; the frames of the main menu box
# and of the first slot box are there, in the frame colour (255, 200, 200).
pixel() {
    local p="p{$1,$2}"
    convert "$tmp/slots.png" -format "%[fx:int(255*$p.r)],%[fx:int(255*$p.g)],%[fx:int(255*$p.b)]" info:
}
near() { # NAME X Y R G B: the pixel within 8 of the colour
    IFS=, read -r r g b <<< "$(pixel "$2" "$3")"
    for d in $((r - $4)) $((g - $5)) $((b - $6)); do
        [ "${d#-}" -le 8 ] || fail "$1: pixel ($2, $3) is $r,$g,$b, wanted about $4,$5,$6"
    done
}
near "main menu box, top left" 10 10 255 200 200
near "main menu box, bottom right" 131 113 255 200 200
near "first slot box, top left" 200 10 255 200 200
near "first slot box, bottom right" 401 91 255 200 200
echo "menu_program: ok"
