#!/bin/bash
# The mouse in a real window under Xvfb is read in game pixels: the menu puts
# the X pointer on the window pixel of its first choice, a click at the
# window pixel of "Inventory" opens the inventory, and a pointer moved to a
# window pixel is seen at the game pixel it shows.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"

startxvfb "$tmp"
cleanup() { if [ -n "${game:-}" ]; then kill "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

# hold KEY: down for a few ticks, then up
hold() { xdotool keydown --window "$wid" "$1"; sleep 0.15; xdotool keyup --window "$wid" "$1"; sleep 0.3; }
# pointer: where the X pointer is, relative to the window's top left
pointer() {
    eval "$(xdotool getmouselocation --shell)"
    eval "$(xdotool getwindowgeometry --shell "$wid" | sed 's/^/W/')"
    echo "$((X - WX)),$((Y - WY))"
}

# scalegame N [ARGS...]: plays in a window at scale N (no option for 2, the
# window the game has always had), opens the menu, chooses Inventory with
# the mouse, and leaves the pointer on the window pixel of game pixel
# (100, 70); the state is in $tmp/sN.json when it ends.
scalegame() {
    local n=$1
    shift
    "$VEK" --window --ticks 200 --state "$tmp/s$n.json" "$@" "$tmp/game" > "$tmp/vek$n.log" 2>&1 &
    game=$!
    wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "scale $n: no game window: $(cat "$tmp/vek$n.log")"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    expect "scale $n: window size" "${WIDTH}x$HEIGHT" "$((320 * n))x$((240 * n))"
    hold Escape
    # The menu placed the pointer on Continue, game pixel (35, 10).
    expect "scale $n: pointer placed by the menu" "$(pointer)" "$((35 * n + n / 2)),$((10 * n + n / 2))"
    xdotool mousemove --window "$wid" $((35 * n)) $((30 * n))
    sleep 0.15
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.3
    xdotool mousemove --window "$wid" $((100 * n + n - 1)) $((70 * n))
    wait "$game" || fail "scale $n: the game failed: $(cat "$tmp/vek$n.log")"
    game=""
    expect "scale $n: the screen Inventory opens" "$(jsonget "$tmp/s$n.json" 'j["menu"]["curscreen"]')" 11
    expect "scale $n: pointer in game pixels" "$(jsonget "$tmp/s$n.json" '(j["pointer"]["x"], j["pointer"]["y"])')" "(100, 70)"
}

scalegame 2
echo "window_mouse: ok"
