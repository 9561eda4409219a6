#!/bin/bash
# The Windows zip played under wine, as a player unpacks it: the recorded
# walkthroughs give the native program's last frame and state; the unit
# tests built for Windows pass, each recorded frame-hash walk (in a process
# of its own, as the walks need) giving the hashes recorded natively; in a window
# (Xvfb and wine's own desktop) the arrow keys walk; and with the game's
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
wine "$exe" --headless --ticks 1 --state "Z:$tmp/start.json" > /dev/null 2>&1
wine explorer /desktop=vek,800x600 "$exe" --window --scale 1 --ticks 800 --state "Z:$tmp/walked.json" \
    > "$tmp/window.log" 2>&1 &
game=$!
desk=""
for _ in $(seq 100); do
    desk=$(xdotool search --name "Wine desktop" 2>/dev/null | head -1 || true)
    [ -n "$desk" ] && break
    sleep 0.2
done
[ -n "$desk" ] || fail "wine's desktop did not open"
# The game's window comes up on that desktop some seconds later (more on a
# busy machine, and wine may take the focus back meanwhile): the arrow is
# held again and again, a second at a time, for most of the game's 20 s.
sleep 3
for _ in $(seq 8); do
    xdotool windowfocus --sync "$desk" 2>/dev/null || true
    xdotool keydown Right
    sleep 1
    xdotool keyup Right
    sleep 0.5
done
wait "$game" || fail "the game in a window failed: $(cat "$tmp/window.log")"
[ -f "$tmp/walked.json" ] || fail "the game in a window wrote no state: $(cat "$tmp/window.log")"
read -r x0 y0 < <(python3 -c "$where" "$tmp/start.json")
read -r x1 y1 < <(python3 -c "$where" "$tmp/walked.json")
[ "$y1" = "$y0" ] && [ "$x1" -gt "$x0" ] || fail "the right arrow did not walk: from ($x0, $y0) to ($x1, $y1)"
echo "ok: in a window the right arrow walked from ($x0, $y0) to ($x1, $y1)"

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
