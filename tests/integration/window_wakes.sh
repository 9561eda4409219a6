#!/bin/bash
# Standing on a field where nothing moves, in a real window under Xvfb with
# sound off, the game is one thread that sleeps once a tick: the clock is
# read by the main thread itself (no timer thread wakes it), and with no new
# picture to show it never waits on the X server. Its sleeps (the switches
# it makes of its own accord) are counted over four seconds: at most one
# and a half for each tick the clock owed meanwhile (a slow machine owes
# the same ticks and runs some back to back, so it sleeps less, not more).
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
printf '[music]\ndisable = 1\n' > "$tmp/game/soundsys.ini"
cleanup() { if [ -n "${game:-}" ]; then kill "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
startxvfb "$tmp"

"$VEK" --window --ticks 800 "$tmp/game" > "$tmp/vek.log" 2>&1 &
game=$!
timeout 20 xdotool search --sync --name '^Vek$' > /dev/null || fail "no game window: $(cat "$tmp/vek.log")"
sleep 1
seen=$(python3 - "$game" <<'PY'
import os, sys, time
pid = sys.argv[1]
def look():
    threads = sorted(os.listdir("/proc/%s/task" % pid))
    names = [open("/proc/%s/task/%s/comm" % (pid, t)).read().strip() for t in threads]
    status = open("/proc/%s/status" % pid).read()
    sleeps = int(status.split("\nvoluntary_ctxt_switches:")[1].split()[0])
    return names, sleeps, time.monotonic()
names0, sleeps0, t0 = look()
time.sleep(4)
names1, sleeps1, t1 = look()
ticks = 40 * (t1 - t0)
sleeps = sleeps1 - sleeps0
print("threads: %s; %d sleeps of the main thread in %.0f ticks" % (" ".join(names1), sleeps, ticks))
if len(names0) != 1 or len(names1) != 1:
    print("the game runs on %d threads, not one" % len(names1))
    sys.exit(1)
if sleeps > 1.5 * ticks + 4:
    print("the main thread slept more than once a tick")
    sys.exit(1)
PY
) || fail "$seen"
echo "$seen"
wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
game=""
echo "window_wakes: ok"
