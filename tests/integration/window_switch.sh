#!/bin/bash
# Alt+Enter to a mode that cannot be opened (a preloaded library refuses the
# X server's images of the window's width, as a server short of memory
# would): the game goes back to full screen, where it came from, with one
# line, and plays on: Right still walks, and it ends by itself. And the
# keyboard is the window's again after full screen.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
printf '[graphics]\nfullscreen = 1\n' > "$tmp/game/gfx.ini"
cc -shared -fPIC -o "$tmp/xnoimage.so" "$(dirname "$0")/lib/xnoimage.c" -ldl || fail "cannot build the image refuser"
startxvfb "$tmp" 1280x800x24
cleanup() { if [ -n "${game:-}" ]; then kill -9 "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

asan=$(ldd "$VEK" | sed -n 's/.*\(libasan[^ ]*\) => \([^ ]*\).*/\2/p')
VEK_NOIMAGE_WIDTH=640 LD_PRELOAD="${asan:+$asan }$tmp/xnoimage.so" "$VEK" --ticks 240 --state "$tmp/s.json" "$tmp/game" \
    > "$tmp/vek.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "no game window: $(cat "$tmp/vek.log")"
sleep 0.7
xdotool keydown --window "$wid" Alt_L; xdotool keydown --window "$wid" Return; sleep 0.15
xdotool keyup --window "$wid" Return; xdotool keyup --window "$wid" Alt_L; sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name '^Vek$' | head -1)")"
expect "after the failed switch: the screen" "${WIDTH}x$HEIGHT" 1280x800
xdotool keydown --window "$wid" Right; sleep 0.25; xdotool keyup --window "$wid" Right
wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
game=""
expect "the lines" "$(grep '^vek:' "$tmp/vek.log" | grep -v 'no sound device')" \
    "vek: cannot open a 640x480 16-bit window: Can not create XImage
vek: back to the full screen"
x=$(jsonget "$tmp/s.json" 'j["entities"][0]["xpos"]')
[ "$x" -ge 6 ] || fail "after the failed switch the player walked to column $x, wanted 6 or more"

# Without a window manager, out of full screen by Alt+Enter: the keyboard
# comes back to the window, so a key pressed (to whatever has the focus, the
# window under the pointer) walks the player.
"$VEK" --ticks 240 --state "$tmp/back.json" "$tmp/game" > "$tmp/back.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "back: no game window: $(cat "$tmp/back.log")"
sleep 0.7
xdotool mousemove 600 400
xdotool keydown Alt_L; xdotool keydown Return; sleep 0.15; xdotool keyup Return; xdotool keyup Alt_L; sleep 0.8
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name '^Vek$' | head -1)")"
expect "back: the window" "${WIDTH}x$HEIGHT+$X+$Y" 640x480+0+0
xdotool mousemove 300 200
xdotool keydown Right; sleep 0.25; xdotool keyup Right
wait "$game" || fail "back: the game failed: $(cat "$tmp/back.log")"
game=""
x=$(jsonget "$tmp/back.json" 'j["entities"][0]["xpos"]')
[ "$x" -ge 6 ] || fail "back in the window the player walked to column $x, wanted 6 or more"
echo "window_switch: ok"
