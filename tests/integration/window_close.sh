#!/bin/bash
# How the windowed game ends from outside, under Xvfb with a window manager
# (openbox): the close button (wmctrl -c) and the window destroyed under it
# (xdotool windowclose) end it with status 0, also while a script that never
# waits runs; SIGINT and SIGTERM end it cleanly with the shell's status for
# the signal, and a SIGINT it was started with ignored stays ignored; the
# same with the library's X input hook taken by another; the X
# server dying under a game with sound ends it with status 1 and one line.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
# Sound through a real ALSA output without hardware: a file.
mkdir "$tmp/home"
printf 'pcm.!default {\n type plug\n slave { pcm "out"; format S16_LE }\n}\npcm.out {\n type file\n file "%s"\n format "raw"\n slave.pcm "null"\n}\n' \
    "$tmp/sound.raw" > "$tmp/home/.asoundrc"
export HOME=$tmp/home

cleanup() {
    if [ -n "${game:-}" ]; then kill -9 "$game" 2>/dev/null || true; fi
    kill "${wm:-}" "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
desktop() {
    startxvfb "$tmp"
    openbox --sm-disable > "$tmp/openbox.log" 2>&1 &
    wm=$!
    # up once it lists the windows it manages (none yet)
    for i in $(seq 100); do wmctrl -l > /dev/null 2>&1 && break; sleep 0.1; done
    wmctrl -l > /dev/null 2>&1 || fail "openbox did not start: $(cat "$tmp/openbox.log")"
    sleep 0.5
}

# shown NAME: the window manager shows the game's window; its id in wid.
shown() {
    wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "$1: no game window: $(cat "$tmp/$1.log")"
    for i in $(seq 100); do wmctrl -l | grep -q ' Vek$' && break; sleep 0.1; done
    wmctrl -l | grep -q " Vek$" || fail "$1: the window manager does not show the game's window: $(wmctrl -l)"
    sleep 0.3
}
# start NAME [ARGS]: the game in a window (with $preload preloaded), its pid in game.
start() {
    LD_PRELOAD=${preload:-} "$VEK" --window "${@:2}" "$tmp/game" > "$tmp/$1.log" 2>&1 &
    game=$!
    shown "$1"
}
# ends NAME STATUS: the game ends within 10 s with that status, saying
# nothing but ALSA's lines and a script's warnings.
ends() {
    for i in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game" 2>/dev/null && fail "$1: the game still runs 10 s later: $(cat "$tmp/$1.log")"
    local status=0
    wait "$game" || status=$?
    game=""
    expect "$1: the status" "$status" "$2"
    if grep -v -e '^ALSA lib' -e 'without waiting' "$tmp/$1.log" | grep -q .; then
        [ "$2" = 1 ] || fail "$1: the game said: $(cat "$tmp/$1.log")"
    fi
}

desktop
start close-button
wmctrl -c Vek
ends close-button 0
start destroyed
xdotool windowclose "$wid"
ends destroyed 0

# A script that never waits: each tick runs the whole bound of its steps.
printf 'object sign { int n 0 loop inc n 1 loopback 2000000000 }\n=EOF=\n' > "$tmp/game/MAPS/WALK.TXT"
printf '16 DOWN\n4 ENTER\n100000\n' > "$tmp/talk.in"
start busy --input "$tmp/talk.in"
sleep 2
wmctrl -c Vek
ends busy 0
printf '=EOF=\n' > "$tmp/game/MAPS/WALK.TXT"

# The library's X input hook taken before the game starts (by a preloaded
# library): the game reads its window's events the library's own way, so
# the keys still walk and the close button still ends it.
cc -shared -fPIC -o "$tmp/xhook.so" "$(dirname "$0")/lib/xhook.c" -lalleg || fail "cannot build the hook's taker"
asan=$(ldd "$VEK" | sed -n 's/.*\(libasan[^ ]*\) => \([^ ]*\).*/\2/p')
preload="${asan:+$asan }$tmp/xhook.so" start fallback --state "$tmp/fallback.json"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool keydown --window "$wid" Right; sleep 0.25; xdotool keyup --window "$wid" Right; sleep 0.5
wmctrl -c Vek
ends fallback 0
x=$(jsonget "$tmp/fallback.json" 'j["entities"][0]["xpos"]')
[ "$x" -ge 6 ] || fail "fallback: the player walked to column $x, wanted 6 or more"

# Signals: sent, and inherited as ignored (as a background job of a
# script starts).
sigstart() {
    ( trap "$2" INT; exec "$VEK" --window "$tmp/game" > "$tmp/$1.log" 2>&1 ) &
    game=$!
    shown "$1"
}
sigstart sigint -
kill -INT "$game"
ends sigint 130
sigstart ignored ""
kill -INT "$game"
sleep 1
kill -0 "$game" 2>/dev/null || fail "ignored: SIGINT ended a game started with it ignored: $(cat "$tmp/ignored.log")"
kill -TERM "$game"
ends ignored 143

# The X server dies under a game playing sound.
start xlost
[ -s "$tmp/sound.raw" ] || fail "xlost: the game plays no sound: $(cat "$tmp/xlost.log")"
kill "$wm" "$xvfb"
ends xlost 1
lines=$(grep -vc '^ALSA lib' "$tmp/xlost.log" || true)
expect "xlost: lines said" "$lines" 1
grep -q "X display is lost" "$tmp/xlost.log" || fail "xlost: the line: $(cat "$tmp/xlost.log")"
echo "window_close: ok"
