#!/bin/bash
# A script that never waits, talked to in a real window under Xvfb: every
# tick runs the 1,000,000 steps a tick may hold and takes longer than the
# fortieth of a second it has, yet the window keeps showing new frames (the
# rain the script starts moves in every frame), at least one a second.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
printf 'object sign { startfx 2 int n 0 loop inc n 1 loopback 2000000000 }\n=EOF=\n' > "$tmp/game/MAPS/WALK.TXT"

startxvfb "$tmp"
cleanup() { if [ -n "${game:-}" ]; then kill "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

"$VEK" --window "$tmp/game" > "$tmp/vek.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --name '^Vek$' | head -1) || fail "no game window: $(cat "$tmp/vek.log")"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1

# Down to (5, 7), facing the sign at (5, 8), and talk to it.
xdotool keydown --window "$wid" Down
sleep 1
xdotool keyup --window "$wid" Down
sleep 0.3
xdotool keydown --window "$wid" Return
sleep 0.3
xdotool keyup --window "$wid" Return
for i in $(seq 100); do grep -q "ran 1000000 steps in one tick" "$tmp/vek.log" && break; sleep 0.1; done
grep -q 'MAPS/WALK.TXT: section "sign" ran 1000000 steps in one tick' "$tmp/vek.log" ||
    fail "the script did not start: $(cat "$tmp/vek.log")"

# Pictures of the window, half a second apart for six seconds: new frames
# come at least once a second on the whole, and never does the picture stay
# the same for two seconds. (A tick of a sanitizer build on a busy machine
# may itself take most of a second.)
start=$(date +%s.%N)
for i in $(seq 0 12); do
    import -window "$wid" "$tmp/frame$i.png"
    sleep 0.5
done
seconds=$(python3 -c "import sys; print(int(float(sys.argv[2]) - float(sys.argv[1])))" "$start" "$(date +%s.%N)")
kill -0 "$game" || fail "the game stopped: $(cat "$tmp/vek.log")"
new=0 same=0
for i in $(seq 1 12); do
    diff=$(compare -metric AE "$tmp/frame$((i - 1)).png" "$tmp/frame$i.png" null: 2>&1 || true)
    if [ "${diff%% *}" -gt 0 ]; then
        new=$((new + 1)) same=0
    else
        same=$((same + 1))
        [ $same -lt 4 ] || fail "the picture stayed the same for 2 seconds (pictures $((i - 4)) to $i)"
    fi
done
[ $new -ge "$seconds" ] || fail "$new new frames seen in $seconds seconds"
echo "window_slowscript: ok ($new of 12 pictures new, in $seconds seconds)"
