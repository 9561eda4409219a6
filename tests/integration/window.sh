#!/bin/bash
# The real program in a real window under Xvfb: the window shows the same
# frame as a headless run, and holding the right arrow key (sent with
# xdotool) walks the player and moves the picture on the screen.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"

startxvfb "$tmp"
cleanup() { if [ -n "${game:-}" ]; then kill "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

"$VEK" --window --ticks 240 --state "$tmp/s.json" "$tmp/game" > "$tmp/vek.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "no game window: $(cat "$tmp/vek.log")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1
import -window root "$tmp/before.png"
import -window "$wid" "$tmp/window.png"
xdotool keydown --window "$wid" Right
sleep 0.6
xdotool keyup --window "$wid" Right
sleep 0.5
import -window root "$tmp/after.png"
kill -0 "$game" || fail "the game stopped: $(cat "$tmp/vek.log")"

# The frames on the screen changed, and the game, ending by itself after its
# ticks, found the player some cells to the right of (5, 5).
diff=$(compare -metric AE "$tmp/before.png" "$tmp/after.png" null: 2>&1 || true)
[ "${diff%% *}" -gt 200 ] || fail "the picture did not change while walking ($diff pixels)"
wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
game=""
x=$(jsonget "$tmp/s.json" 'j["entities"][0]["xpos"]')
[ "$x" -ge 7 ] || fail "the player walked to column $x, wanted 7 or more"

# Nothing moves on the field until the player does, so the window showed
# the very frame that a headless run composes (colours equal up to the
# X server's rounding of 5- and 6-bit channels).
"$VEK" --headless --ticks 5 --screenshot "$tmp/headless.png" "$tmp/game"
same=$(compare -fuzz 1% -metric AE "$tmp/headless.png" "$tmp/window.png" null: 2>&1 || true)
[ "${same%% *}" = 0 ] || fail "the headless frame differs from the window's in $same pixels"
echo "window: ok"
