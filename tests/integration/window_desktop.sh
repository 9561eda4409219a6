#!/bin/bash
# The game's window on a desktop with a window manager (openbox under Xvfb):
# its class and icon are the game's own; beside a 40-pixel panel the largest
# scale whose window and frame fit the work area is chosen (a larger one
# asked for is taken down, with one line); full screen is the window
# manager's, so Alt+Tab brings another window over it and the keys go there,
# and back; the pointer in full screen's border is seen one past the picture.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
cc -o "$tmp/xwindow" "$(dirname "$0")/lib/xwindow.c" -lX11 || fail "cannot build the test's X program"

cleanup() {
    if [ -n "${game:-}" ]; then kill -9 "$game" 2>/dev/null || true; fi
    kill ${others:-} "${wm:-}" "${xvfb:-}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
# desktop SIZE: Xvfb of that size with openbox on it, up.
desktop() {
    startxvfb "$tmp" "$1"
    openbox --sm-disable > "$tmp/openbox.log" 2>&1 &
    wm=$!
    for i in $(seq 100); do wmctrl -l > /dev/null 2>&1 && break; sleep 0.1; done
    wmctrl -l > /dev/null 2>&1 || fail "openbox did not start: $(cat "$tmp/openbox.log")"
    sleep 0.5
}
undesktop() { kill ${others:-} "$wm" "$xvfb"; wait "$wm" "$xvfb" 2>/dev/null || true; others=""; }
# start NAME ARGS...: the game, shown by the window manager; its id in wid.
start() {
    "$VEK" "${@:2}" "$tmp/game" > "$tmp/$1.log" 2>&1 &
    game=$!
    wid=$(timeout 20 xdotool search --sync --name "^$title\$" | head -1) || fail "$1: no game window: $(cat "$tmp/$1.log")"
    for i in $(seq 100); do wmctrl -l | grep -q " $title\$" && break; sleep 0.1; done
    sleep 0.5
}
stop() { wait "$game" || fail "$1: the game failed: $(cat "$tmp/$1.log")"; game=""; }
# geometry WID: WxH+X+Y of the window's inside on the screen
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "${WIDTH}x$HEIGHT+$X+$Y"; }
frame() { xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'; }

# What the window is: class vek, the game's title (gamedata/game.ini), the
# game's 48x48 icon (the demo's GFX/ICON.PCX), and not the library's picture
# in its hints.
title="The walk"
printf 'title = %s\n' "$title" >> "$tmp/game/gamedata/game.ini"
desktop 1366x768x24
"$tmp/xwindow" panel 40 &
others=$!
for i in $(seq 50); do xprop -root _NET_WORKAREA | grep -q '0, 40, 1366, 728' && break; sleep 0.1; done
expect "the work area beside the panel" "$(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f1-4)" "0, 40, 1366, 728"
start fit --window --scale 0 --ticks 120
expect "the window's class" "$(xprop -id "$wid" WM_CLASS)" 'WM_CLASS(STRING) = "vek", "vek"'
expect "the window's title" "$(xprop -id "$wid" WM_NAME)" 'WM_NAME(STRING) = "The walk"'
expect "the window's desktop title" "$(xprop -id "$wid" _NET_WM_NAME)" '_NET_WM_NAME(UTF8_STRING) = "The walk"'
icon=$(xprop -id "$wid" _NET_WM_ICON)
grep -q 'Icon (48 x 48)' <<< "$icon" || fail "the window has not the game's icon: $(head -2 <<< "$icon")"
xprop -id "$wid" WM_HINTS | grep -q 'bitmap id' && fail "the window keeps the library's icon: $(xprop -id "$wid" WM_HINTS)"

# Scale 0 beside the panel: 2 (at 3 the window and its frame would pass the
# screen's bottom), the window and its frame inside the work area.
geo=$(geometry "$wid")
expect "scale 0 beside a panel: the window" "${geo%%+*}" 640x480
read -r left right top bottom <<< "$(frame)"
x=$(cut -d+ -f2 <<< "$geo") y=$(cut -d+ -f3 <<< "$geo")
[ $((y - top)) -ge 40 ] && [ $((y + 480 + bottom)) -le 768 ] && [ $((x - left)) -ge 0 ] && [ $((x + 640 + right)) -le 1366 ] ||
    fail "the window $geo with its frame $left $right $top $bottom is not inside the work area 0,40 1366x728"
stop fit
start taken-down --window --scale 3 --ticks 40
expect "scale 3 beside a panel: the window" "$(geometry "$wid" | cut -d+ -f1)" 640x480
stop taken-down
grep -qE "^vek: at scale 3 the 960x720 window does not fit the desktop's 136[0-9]x7[0-2][0-9]; scale 2 taken$" "$tmp/taken-down.log" ||
    fail "scale 3 beside a panel: not the one line saying so: $(cat "$tmp/taken-down.log")"
# Started in full screen, then to the window by Alt+Enter: the same fit.
printf '[graphics]\nfullscreen = 1\nscale = 0\n' > "$tmp/game/gfx.ini"
start from-full --ticks 160
xdotool keydown --window "$wid" Alt_L; xdotool keydown --window "$wid" Return; sleep 0.15
xdotool keyup --window "$wid" Return; xdotool keyup --window "$wid" Alt_L; sleep 1
expect "from full screen beside a panel: the window" "$(geometry "$wid" | cut -d+ -f1)" 640x480
expect "the title after Alt+Enter" "$(xprop -id "$wid" WM_NAME _NET_WM_NAME)" 'WM_NAME(STRING) = "The walk"
_NET_WM_NAME(UTF8_STRING) = "The walk"'
stop from-full
undesktop

# Full screen on 1280x800 (scale 3, the picture at 160, 40): the window
# manager's full screen; the pointer in the bottom right border is game
# pixel (320, 240). Alt+Tab brings another window over it: that one has the
# keys, and the player does not walk; Alt+Tab back, and the player walks.
title=Vek
sed -i '/^title/d' "$tmp/game/gamedata/game.ini"
desktop 1280x800x24
"$tmp/xwindow" plain other &
others=$!
timeout 20 xdotool search --sync --name '^other$' > /dev/null || fail "no other window"
printf '[graphics]\nfullscreen = 1\n' > "$tmp/game/gfx.ini"
start fullscreen --ticks 400 --state "$tmp/fullscreen.json"
other=$(xdotool search --name '^other$' | head -1)
xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "full screen is not the window manager's: $(xprop -id "$wid" _NET_WM_STATE)"
expect "full screen: the window" "$(geometry "$wid")" "1280x800+0+0"
xdotool mousemove 1279 799
xdotool key alt+Tab
sleep 0.5
expect "after Alt+Tab: the active window" "$(xdotool getactivewindow)" "$other"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
above=$(printf '%d\n' $stacking | grep -n -x -e "$((other))" -e "$((wid))" | tail -1 | cut -d: -f2)
expect "after Alt+Tab: the window on top" "$above" "$((other))"
xdotool keydown Right; sleep 0.25; xdotool keyup Right
xdotool key alt+Tab
sleep 0.5
expect "Alt+Tab back: the active window" "$(xdotool getactivewindow)" "$wid"
xdotool keydown Right; sleep 0.25; xdotool keyup Right
stop fullscreen
# Each hold walks two cells: the player walked once, from (5, 5).
expect "full screen: the player walked only with the keys" "$(jsonget "$tmp/fullscreen.json" 'j["entities"][0]["xpos"]')" 7
expect "full screen: the pointer in the border" "$(jsonget "$tmp/fullscreen.json" '(j["pointer"]["x"], j["pointer"]["y"])')" "(320, 240)"
echo "window_desktop: ok"
