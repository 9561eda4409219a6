#!/bin/bash
# The picture in a real window under Xvfb at scales 1, 2 (the window the game
# has always had) and 3, and in full screen at the desktop's own size (also
# reached with Alt+Enter while playing, and left again the same way): the
# screen shows the headless frame of that scale, the borders of full screen
# are black, and the mouse is read in game pixels: the menu puts the X
# pointer on its first choice, a click on "Inventory" opens the inventory,
# and a pointer moved to a window pixel is seen at the game pixel it shows.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"

cleanup() { if [ -n "${game:-}" ]; then kill -9 "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

# hold KEY: down for a few ticks, then up
hold() { xdotool keydown --window "$wid" "$1"; sleep 0.15; xdotool keyup --window "$wid" "$1"; sleep 0.3; }
# pointer: where the X pointer is, relative to the window's top left
pointer() {
    eval "$(xdotool getmouselocation --shell)"
    eval "$(xdotool getwindowgeometry --shell "$wid" | sed 's/^/W/')"
    echo "$((X - WX)),$((Y - WY))"
}

# play NAME N W H [ARGS...]: plays in a W x H window (or screen) showing the
# picture at scale N in its middle; checks the picture, opens the menu,
# chooses Inventory with the mouse and leaves the pointer on the window
# pixel of game pixel (100, 70).
play() {
    local name=$1 n=$2 w=$3 h=$4
    shift 4
    local ox=$(((w - 320 * n) / 2)) oy=$(((h - 240 * n) / 2))
    "$VEK" --ticks 200 --state "$tmp/$name.json" "$@" "$tmp/game" > "$tmp/$name.log" 2>&1 &
    game=$!
    wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "$name: no game window: $(cat "$tmp/$name.log")"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    sleep 0.7
    if [ "$name" != fullscreen ]; then
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        expect "$name: window size" "${WIDTH}x$HEIGHT" "${w}x$h"
    fi
    # the screen once the game has drawn its first frame (on a busy machine
    # its start may take longer than the moment waited)
    for i in $(seq 30); do
        if [ "$name" = fullscreen ]; then import -window root "$tmp/$name.png"; else import -window "$wid" "$tmp/$name.png"; fi
        [ "$(convert "$tmp/$name.png" -format '%[fx:maxima]' info:)" != 0 ] && break
        sleep 0.1
    done

    # The game moves the pointer only while it is inside the window.
    xdotool mousemove --window "$wid" 1 1
    hold Escape
    expect "$name: pointer placed by the menu on Continue" "$(pointer)" "$((ox + 35 * n + n / 2)),$((oy + 10 * n + n / 2))"
    xdotool mousemove --window "$wid" $((ox + 35 * n)) $((oy + 30 * n))
    sleep 0.15
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.3
    xdotool mousemove --window "$wid" $((ox + 100 * n + n - 1)) $((oy + 70 * n))
    wait "$game" || fail "$name: the game failed: $(cat "$tmp/$name.log")"
    game=""
    expect "$name: the screen Inventory opens" "$(jsonget "$tmp/$name.json" 'j["menu"]["curscreen"]')" 11
    expect "$name: pointer in game pixels" "$(jsonget "$tmp/$name.json" '(j["pointer"]["x"], j["pointer"]["y"])')" "(100, 70)"

    # Nothing moves on the field before the menu opens: the screen showed the
    # headless frame of the same scale, in black borders (colours equal up to
    # the X server's rounding of 5- and 6-bit channels).
    "$VEK" --headless --ticks 5 --scale "$n" --screenshot "$tmp/$name-headless.png" "$tmp/game"
    expect "$name: headless frame size" "$(pngsize "$tmp/$name-headless.png")" "$((320 * n))x$((240 * n))"
    convert "$tmp/$name-headless.png" -bordercolor black -border "${ox}x$oy" "$tmp/$name-want.png"
    same=$(compare -fuzz 1% -metric AE "$tmp/$name-want.png" "$tmp/$name.png" null: 2>&1 || true)
    [ "${same%% *}" = 0 ] || fail "$name: the screen differs from the headless frame in $same pixels"
}

startxvfb "$tmp" 1024x768x24
for n in 1 3; do
    play "scale$n" $n $((320 * n)) $((240 * n)) --window --scale $n
done
play scale2 2 640 480 --window
printf '[graphics]\nscale = 3\nfullscreen = 0\n' > "$tmp/game/gfx.ini"
play "scale3-from-gfx.ini" 3 960 720
kill "$xvfb"; wait "$xvfb" 2>/dev/null || true

# Full screen on a 16-bit desktop of 1280x800: the largest whole scale, 3.
startxvfb "$tmp" 1280x800x16
printf '[graphics]\nfullscreen = 1\n' > "$tmp/game/gfx.ini"
play fullscreen 3 1280 800

# Alt+Enter while playing: from the window to full screen and back.
"$VEK" --window --ticks 400 "$tmp/game" > "$tmp/toggle.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "toggle: no game window: $(cat "$tmp/toggle.log")"
sleep 0.5
altenter() {
    xdotool keydown --window "$1" Alt_L; xdotool keydown --window "$1" Return; sleep 0.15
    xdotool keyup --window "$1" Return; xdotool keyup --window "$1" Alt_L; sleep 0.8
}
altenter "$wid"
import -window root "$tmp/toggled.png"
same=$(compare -fuzz 1% -metric AE "$tmp/fullscreen-want.png" "$tmp/toggled.png" null: 2>&1 || true)
[ "${same%% *}" = 0 ] || fail "toggle: after Alt+Enter the screen differs from the full-screen frame in $same pixels"
altenter "$(xdotool search --name '^Vek$' | head -1)"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name '^Vek$' | head -1)")"
expect "toggle: back in a window of" "${WIDTH}x$HEIGHT" 640x480
wait "$game" || fail "toggle: the game failed: $(cat "$tmp/toggle.log")"
game=""
echo "window_scale: ok"
