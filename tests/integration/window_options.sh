#!/bin/bash
# The options screen's screen rows in a real window under Xvfb: the scale
# row makes the window larger at once and, past the largest that fits, goes
# round to Fit; the screen row goes to full screen and back to the window,
# and the player's gfx.ini ends up holding what was chosen last.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
cleanup() { if [ -n "${game:-}" ]; then kill -9 "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

# hold KEY: down for a few ticks, then up, through the X server's test
# keyboard to the window under the pointer (a key sent to a window itself
# changes nothing the server keeps: while the window changes its size, the
# game would hear a key go down that never comes up)
hold() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.6; }
size() {
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name '^Vek$' | head -1)")"
    echo "${WIDTH}x$HEIGHT"
}

startxvfb "$tmp" 1280x800x24
XDG_CONFIG_HOME="$tmp/config" "$VEK" --ticks 600 --state "$tmp/state.json" "$tmp/game" > "$tmp/log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "no game window: $(cat "$tmp/log")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.7
expect "the window at first" "$(size)" 640x480
# The game moves the pointer only while it is inside the window.
xdotool mousemove --window "$wid" 1 1
hold F2
hold Down
hold Return
expect "the scale row: a larger window at once" "$(size)" 960x720
hold Return
expect "past the largest that fits: Fit, the same window" "$(size)" 960x720
hold Up
hold Return
expect "the screen row: full screen" "$(size)" 1280x800
hold Return
expect "the screen row again: the window, at the largest scale that fits" "$(size)" 960x720
hold Escape
wait "$game" || fail "the game failed: $(cat "$tmp/log")"
game=""
expect "closed" "$(jsonget "$tmp/state.json" 'j["paused"], j["settings"]["scale"], j["settings"]["fullscreen"]')" "0 3 0"
expect "the player's gfx.ini" "$(cat "$tmp/config/vek/game/gfx.ini")" "[graphics]
scale = 0
fullscreen = 0"
expect "one message: the scale that did not fit" "$(grep -c 'does not fit' "$tmp/log")" 1
echo "window_options: ok"
