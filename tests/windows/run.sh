#!/bin/bash
# The Windows zip played under wine, as a player unpacks it: the recorded
# walkthroughs give the native program's last frame and state; with --lang
# de or a German user locale the native program's German words show; the unit
# tests built for Windows pass, each recorded frame-hash walk (in a process
# of its own, as the walks need) giving the hashes recorded natively; in a window
# (Xvfb and wine's own desktop) the arrow keys walk, and the options screen
# (F2) changes the window's scale and rebinds a key at once, kept in
# %APPDATA% for the next start; and with the game's
# folder read-only a save made from the menu goes to %APPDATA% and loads.
# usage: run.sh ZIP NATIVE TESTS (a native build folder, whose vek is the
# reference; the unit tests' vektests.exe of the Windows build)
set -euo pipefail
ZIP=$(realpath "$1")
NATIVE=$(realpath "$2")
TESTS=$(realpath "$3")
HERE=$(cd "$(dirname "$0")/.." && pwd)
source "$HERE/fixtures/saves/clicks.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
# The player of the read-only game: as root, an ordinary user, since the
# superuser may write into any folder, whatever its mode.
player() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$tmp/home" WINEPREFIX="$tmp/home/wine" "$@"
    else
        env HOME="$tmp/home" WINEPREFIX="$tmp/home/wine" "$@"
    fi
}
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    # the wine servers of this test's own prefixes
    wineserver -k 2>/dev/null || true
    [ -d "$tmp/home/wine" ] && player wineserver -k 2>/dev/null || true
    chmod -R u+w "$tmp"
    rm -rf "$tmp"
}
trap cleanup EXIT
chmod 755 "$tmp"
# LC_ALL=C: wine's user locale is then English, which the demo has no translation for: it plays in its own words
export WINEDEBUG=-all WINEPREFIX=$tmp/wine LC_ALL=C
unzip -q "$ZIP" -d "$tmp/play"
exe=$tmp/play/vek/vek.exe
[ -f "$exe" ] || fail "the zip holds no vek/vek.exe"
[ -f "$tmp/play/vek/vek/demo/gamedata/game.ini" ] || fail "the zip holds no demo game beside the program"
wine wineboot -i >/dev/null 2>&1 || true
# the same JSON, whatever its line ends
same() { python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])) != json.load(open(sys.argv[2])))' "$1" "$2"; }

# The recorded walkthroughs, headless, from a folder that holds no game: the
# program plays the demo that lies beside it. Names are given as Windows
# names (Z: is the machine's root under wine).
mkdir -p "$tmp/run"
cd "$tmp/run"
for script in "$HERE"/fixtures/scripts/adventure_*.txt; do
    name=$(basename "$script" .txt)
    n=$(ticks "$script")
    "$NATIVE/vek" --headless --input "$script" --ticks "$n" --state "$tmp/$name.native.json" \
        --screenshot "$tmp/$name.native.png" "$tmp/play/vek/vek/demo" > /dev/null 2>&1
    wine "$exe" --headless --input "Z:$script" --ticks "$n" --state "Z:$tmp/$name.json" \
        --screenshot "$tmp/$name.png" > "$tmp/$name.log" 2>&1 || fail "$name did not play: $(cat "$tmp/$name.log")"
    cmp -s "$tmp/$name.native.png" "$tmp/$name.png" || fail "$name: the last frame differs from the native one"
    same "$tmp/$name.native.json" "$tmp/$name.json" || fail "$name: the state differs from the native one"
    echo "ok: $name, $n ticks, as the native program"
done

# The game in German, headless: with --lang de, and in a Windows whose user
# locale is German (wine's, from LANG, with LANG itself and its kin taken out
# of the game's environment, so that the language comes from Windows alone),
# a sign's text and the options screen's words are the native program's
# with --lang de.
printf '200 DOWN\n20\n1 ENTER\n40\n' > "$tmp/sign.in"
printf '5\n1 F2\n4\n' > "$tmp/options.in"
mkdir -p "$tmp/locale"
localedef -i de_DE -f UTF-8 "$tmp/locale/de_DE.UTF-8" ||
    fail "cannot make a German locale to play in (localedef, with the locales package's sources)"
printf '@set LANG=\r\n@set LC_ALL=\r\n@set LC_MESSAGES=\r\n@set LANGUAGE=\r\n@"%s" %%*\r\n' \
    "$(winepath -w "$exe")" > "$tmp/nolocale.bat"
# german NAME INPUT GAME...: the last frame of INPUT played by GAME (vek.exe
# started under wine) against the native program's with --lang de
german() {
    local name=$1 input=$2
    shift 2
    "$NATIVE/vek" --headless --lang de --input "$input" --ticks "$(ticks "$input")" \
        --screenshot "$tmp/$name.native.png" "$tmp/play/vek/vek/demo" > /dev/null 2>&1
    "$@" --headless --input "Z:$input" --ticks "$(ticks "$input")" --screenshot "$tmp/$name.png" \
        > "$tmp/$name.log" 2>&1 || fail "$name did not play: $(cat "$tmp/$name.log")"
    cmp -s "$tmp/$name.native.png" "$tmp/$name.png" || fail "$name: not the native program's German: $(cat "$tmp/$name.log")"
    echo "ok: $name, in German as the native program"
}
german sign-lang "$tmp/sign.in" wine "$exe" --lang de
german options-lang "$tmp/options.in" wine "$exe" --lang de
german sign-locale "$tmp/sign.in" env -u LC_ALL LOCPATH="$tmp/locale" LANG=de_DE.UTF-8 \
    wine cmd /c "$(winepath -w "$tmp/nolocale.bat")"

# The unit tests: every frame-hash walk alone, two at a time, then the rest
# in one process.
mkdir -p "$tmp/unit"
cd "$tmp/unit"
walks=$(wine "$TESTS" --gtest_list_tests 2>/dev/null | tr -d '\r' |
    awk '/^[^ ]/ { suite = $1 } /^  / && suite ~ /Framehash/ { print suite $1 }') ||
    fail "the Windows unit tests do not start under wine"
[ "$(wc -w <<< "$walks")" -ge 15 ] || fail "the Windows unit tests list only these walks: $walks"
unitwalk() {
    mkdir -p "$tmp/unit/$1" && cd "$tmp/unit/$1"
    if wine "$TESTS" --gtest_filter="$1" > log 2>&1; then echo "ok: $1"; else echo "FAIL: $1"; cat log; fi
}
export -f unitwalk
export TESTS tmp
results=$(printf '%s\n' $walks | xargs -P 2 -I{} bash -c 'unitwalk "{}"')
grep -q '^FAIL' <<< "$results" && fail "a walk under wine differs from the recorded one: $results"
echo "ok: the $(wc -w <<< "$walks") frame-hash walks under wine, every tick as recorded"
wine "$TESTS" --gtest_filter='-*Framehash*' > "$tmp/unit/rest.log" 2>&1 ||
    fail "the unit tests under wine: $(grep -A8 'FAILED\|Failure' "$tmp/unit/rest.log" | head -60)"
echo "ok: the other unit tests under wine: $(grep -o '[0-9]* tests\? from [0-9]* test suites ran' "$tmp/unit/rest.log")"

# In a window on wine's own desktop (which gives the game the keyboard's
# focus without a window manager), the right arrow held walks the player.
display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
where='import json,sys; j=json.load(open(sys.argv[1])); print(j["entities"][0]["xpos"], j["entities"][0]["ypos"])'
# windowsize: the width and height of the game's window with its frame,
# from a picture of the desktop (everything that is not its background)
windowsize() { import -window "$desk" png:- | convert - -trim -format '%w %h\n' info: 2> /dev/null; }
# shown: waits up to 60 s for the window to show; 0 with its size in $w
# and $h when it does
shown() {
    w=1
    for _ in $(seq 300); do
        read -r w h < <(windowsize)
        [ "${w:-0}" -gt 320 ] && return 0
        sleep 0.2
    done
    return 1
}
# windowed NAME ARGS...: the game in a window on a desktop of its own, in the
# background ($game), its state at the end in $tmp/NAME.json, its messages in
# $tmp/NAME.log; $desk is the desktop's X window, and once the game's window
# shows, its size with its frame is in $w and $h. Wine has been seen, once in
# a while, to hang in the library's keyboard set-up before the window comes
# up: a window that does not show within 60 s is started again once, saying
# so; a game that hangs later is ended after three minutes and fails.
windowed() {
    local name=$1
    shift
    for try in 1 2; do
        timeout 180 wine explorer /desktop=vek,800x600 "$exe" --window "$@" --state "Z:$tmp/$name.json" > "$tmp/$name.log" 2>&1 &
        game=$!
        desk=""
        for _ in $(seq 100); do
            desk=$(xdotool search --name "Wine desktop" 2>/dev/null | head -1 || true)
            [ -n "$desk" ] && break
            sleep 0.2
        done
        [ -n "$desk" ] || fail "wine's desktop did not open"
        shown && return
        echo "note: $name: the game's window did not show on wine's desktop within 60 s (try $try); started again"
        wineserver -k 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    done
    fail "$name: the game's window did not show on wine's desktop, twice: $(cat "$tmp/$name.log")"
}
# ended NAME: waits for the game in the window to end, which it must do well
ended() {
    wait "$game" || fail "the game in a window failed: $(cat "$tmp/$1.log")"
    [ -f "$tmp/$1.json" ] || fail "the game in a window wrote no state: $(cat "$tmp/$1.log")"
}
# walk KEY N: KEY held N times, a second at a time, the desktop given the
# focus again each time (wine may take it back while the window comes up)
walk() {
    for _ in $(seq "$2"); do
        xdotool windowfocus --sync "$desk" 2>/dev/null || true
        xdotool keydown "$1"
        sleep 1
        xdotool keyup "$1"
        sleep 0.5
    done
}
# walked NAME KEY: the player of that state stood at the start's row, right of where it began
walked() {
    read -r x0 y0 < <(python3 -c "$where" "$tmp/start.json")
    read -r x1 y1 < <(python3 -c "$where" "$tmp/$1.json")
    [ "$y1" = "$y0" ] && [ "$x1" -gt "$x0" ] || fail "$1: $2 did not walk: from ($x0, $y0) to ($x1, $y1)"
    echo "ok: $1: $2 walked from ($x0, $y0) to ($x1, $y1)"
}
wine "$exe" --headless --ticks 1 --state "Z:$tmp/start.json" > /dev/null 2>&1
windowed walked --scale 1 --ticks 800
# Once the window shows, the arrow is held again and again for what is left
# of the game's 20 s.
walk Right 6
ended walked
walked walked "in a window the right arrow"

# The options screen in the window: F2 opens it, the scale row makes the
# window larger at once, the scanlines go on and a key rebound walks at
# once; all are written to the player's %APPDATA%\vek\demo\, the game
# folder is left as it was, and after a restart (headless) the game takes
# the scanlines and the new key walks.
# hold KEY: a press and its release, as the menu takes one
hold() {
    xdotool windowfocus --sync "$desk" 2>/dev/null || true
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
    sleep 0.6
}
sums() { (cd "$tmp/play" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
sums > "$tmp/play.sums"
windowed options --scale 1 --ticks 2400
w1=$w h1=$h
hold F2
hold Down
hold Return
sleep 0.5
read -r w2 h2 < <(windowsize)
[ "$((w2 - w1)) $((h2 - h1))" = "320 240" ] ||
    fail "the scale row did not make the window 320x240 larger at once: from ${w1}x$h1 to ${w2}x$h2"
hold Down
hold Return
for _ in $(seq 8); do hold Down; done
hold Return
hold d
hold Escape
walk d 2
xdotool key alt+F4
ended options
walked options "in a window d, rebound on the options screen,"
mine=$tmp/wine/drive_c/users/$(id -un)/AppData/Roaming/vek/demo
[ "$(cat "$mine/gfx.ini" 2>&1)" = "$(printf '[graphics]\nscale = 2\nscanlines = 1')" ] ||
    fail "the scale and the scanlines are not kept in %APPDATA%\\vek\\demo\\gfx.ini: $(cat "$mine/gfx.ini" 2>&1)"
[ "$(cat "$mine/controls.ini" 2>&1)" = "$(printf '[keys]\nright = D')" ] ||
    fail "the key is not kept in %APPDATA%\\vek\\demo\\controls.ini: $(cat "$mine/controls.ini" 2>&1)"
sums | cmp -s - "$tmp/play.sums" || fail "the options screen wrote into the game folder: $(sums | diff "$tmp/play.sums" -)"
echo "ok: the options screen: the window ${w1}x$h1 to ${w2}x$h2 at once, the scale, the scanlines and the key kept in ${mine#"$tmp/wine/"}"
printf '2\n16 D\n' > "$tmp/again.in"
wine "$exe" --headless --input "Z:$tmp/again.in" --ticks 18 --state "Z:$tmp/again.json" > "$tmp/again.log" 2>&1 ||
    fail "the game did not start again: $(cat "$tmp/again.log")"
[ "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["settings"]["scanlines"])' "$tmp/again.json")" = 1 ] ||
    fail "after a restart the scanlines chosen are not taken: $(cat "$tmp/again.log")"
walked again "d, after a restart,"

# The game's folder read-only, for an ordinary player (the superuser may
# write anywhere): a save from the menu goes to the player's %APPDATA%.
mkdir -p "$tmp/home"
[ "$(id -u)" = 0 ] && chown 65534:65534 "$tmp/home"
chmod 777 "$tmp/run" "$tmp"
chmod -R a-w "$tmp/play"
if player sh -c 'touch "$1/probe"' sh "$tmp/play/vek/vek/demo" 2> /dev/null; then
    fail "the player can still write into the game folder: the test would mean nothing"
fi
{ printf '8 RIGHT\n8 DOWN\n'; saveslot 1; } > "$tmp/save.in"
loadslot 1 > "$tmp/load.in"
player wine wineboot -i > /dev/null 2>&1 || true
player wine "$exe" --headless --input "Z:$tmp/save.in" --ticks "$(ticks "$tmp/save.in")" --state "Z:$tmp/saved.json" \
    > "$tmp/save.log" 2>&1 || fail "the saving run failed: $(cat "$tmp/save.log")"
saves=$(find "$tmp/home/wine/drive_c/users" -path "*/AppData/Roaming/vek/demo/saves/slot1.sav" | head -1)
[ -s "$saves" ] || fail "no slot1.sav in the player's %APPDATA%\\vek\\demo\\saves; the game said: $(cat "$tmp/save.log")"
grep -q "saved games are kept in" "$tmp/save.log" || fail "the game did not say where the saves go: $(cat "$tmp/save.log")"
[ ! -e "$tmp/play/vek/vek/demo/saves" ] || fail "the game wrote into its read-only folder"
player wine "$exe" --headless --input "Z:$tmp/load.in" --ticks "$(ticks "$tmp/load.in")" --state "Z:$tmp/loaded.json" \
    > "$tmp/load.log" 2>&1 || fail "the loading run failed: $(cat "$tmp/load.log")"
[ "$(python3 -c "$where" "$tmp/loaded.json")" = "$(python3 -c "$where" "$tmp/saved.json")" ] ||
    fail "the loaded game is not where it was saved: $(cat "$tmp/load.log")"
echo "ok: the save went to ${saves#"$tmp/home/wine/"} and loaded"
