#!/bin/bash
# The real program played with a gamepad from an input script, headless: the
# stick and the d-pad walk, button 2 opens the menu; and the game folder's
# controls.ini moves the menu to another button and a key.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"

# run NAME SCRIPT X Y MODE: plays SCRIPT; the player must stand on (X, Y) and
# the game be in MODE.
run() {
    printf "$2" > "$tmp/pad.in"
    "$VEK" --headless --input "$tmp/pad.in" --ticks "$(awk '{ n += $1 } END { print n }' "$tmp/pad.in")" \
        --state "$tmp/state.json" "$tmp/game" > "$tmp/log" 2>&1 || fail "$1: the game failed: $(cat "$tmp/log")"
    expect "$1" "$(jsonget "$tmp/state.json" '[j["entities"][0]["xpos"], j["entities"][0]["ypos"], j["paused"]]')" \
        "[$3, $4, $5]"
}

run "stick right, d-pad down, button 2" '8 JOY_RIGHT\n8 JOY_PAD_DOWN\n1\n1 JOY_B2\n' 6 6 4
run "button 3 runs two tiles in 8 ticks" '8 JOY_B3 JOY_LEFT\n' 3 5 0
printf '[keys]\nmenu = M\n[gamepad]\nmenu = 5\n' > "$tmp/game/controls.ini"
run "menu = 5: button 2 does nothing" '1 JOY_B2\n1 ESC\n' 5 5 0
run "menu = 5: button 5" '1 JOY_B5\n' 5 5 4
run "menu = M" '1 M\n' 5 5 4
printf '[keys]\nmenu = EMM\n' > "$tmp/game/controls.ini"
run "an unknown key keeps Escape" '1 ESC\n' 5 5 4
grep -q '^vek: controls.ini: \[keys\] menu: no key is called "EMM"; keeping the default; the keys are: A B C' "$tmp/log" ||
    fail "the unknown key was not named: $(cat "$tmp/log")"
echo "gamepad: ok"
