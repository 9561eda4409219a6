#!/bin/bash
# What sound costs the whole program, played into a sound server that keeps
# real time (a PulseAudio of its own with a null sink, under an Xvfb of its
# own): the share of one core standing in the town in a window at scale 2
# with the music playing, thread by thread with how often each wakes, beside
# the same with sound off; and the time from the tick that asks for an
# effect (the text box's sounds, the moment the game reads their file) to
# the effect's first sample at the server's output. Printed, never asserted.
#   bench/sound.sh [BUILD [RUNS]]   (BUILD: a build folder, default build;
#                                    RUNS: how many times, default 1)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-1}
VEK=$build/vek
VEK_DATA=$build/demo
for tool in pulseaudio parec strace Xvfb python3; do
    command -v "$tool" > /dev/null || { echo "sound.sh needs $tool (apt-get install pulseaudio pulseaudio-utils strace xvfb python3)" >&2; exit 1; }
done
source "$here/tests/integration/lib/game.sh"
tmp=$(mktemp -d)
cleanup() {
    for p in ${game:-} ${rec:-} ${pulse:-} ${xvfb:-}; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

startpulse "$tmp"
startxvfb "$tmp"
makegame "$tmp/game"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"

# threads PID: the CPU time of each thread of process PID between 3 s and
# 13 s from now, as a share of one core over those 10 s, with its wakes (its
# switches off the processor) a second; then the whole process's share.
threads() {
    python3 - "$1" <<'PY'
import os, sys, time
pid = sys.argv[1]
def snap():
    seen = {}
    for tid in os.listdir("/proc/%s/task" % pid):
        try:
            base = "/proc/%s/task/%s/" % (pid, tid)
            ns = int(open(base + "schedstat").read().split()[0])
            status = dict(l.split(":", 1) for l in open(base + "status").read().splitlines() if ":" in l)
            wakes = int(status["voluntary_ctxt_switches"]) + int(status["nonvoluntary_ctxt_switches"])
            name = "main" if tid == pid else open(base + "comm").read().strip()
            seen[tid] = (name, ns, wakes)
        except (OSError, KeyError, ValueError):
            pass
    return seen
time.sleep(3)
a, t0 = snap(), time.monotonic()
time.sleep(10)
b, t1 = snap(), time.monotonic()
total = 0
for tid in sorted(b, key=int):
    name, ns, wakes = b[tid]
    ns0, wakes0 = a[tid][1:] if tid in a else (0, 0)
    share = 100 * (ns - ns0) / 1e9 / (t1 - t0)
    total += share
    print("  thread %-12s %5.2f%% of a core, %4.0f wakes a second" % (name, share, (wakes - wakes0) / (t1 - t0)))
print("  whole process %.2f%% of a core" % total)
PY
}

# The town, through the game's own output, the library's own ALSA driver
# into the same server (where ALSA's PulseAudio plugin is installed), and
# with sound off.
town() {
    local output=$1
    printf '[startup]\nstartsong = TOWN.XM\nstartmap = TOWN.VEK\n' > "$tmp/game/gamedata/game.ini"
    rm -f "$tmp/game/soundsys.ini"
    unset SDL_AUDIODRIVER
    case $output in
    alsa) export SDL_AUDIODRIVER=absent ;;
    off) printf '[music]\ndisable = 1\n' > "$tmp/game/soundsys.ini" ;;
    esac
    "$VEK" --window --scale 2 --ticks 640 "$tmp/game" > "$tmp/vek.log" 2>&1 &
    game=$!
    threads "$game"
    wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
    game=""
    unset SDL_AUDIODRIVER
}

# The latency: the player walks to the sign and talks to it, and then
# closes and opens the text box again and again, an effect each second
# (twelve in all: its opening and its closing sound); the music plays on at
# volume 0, unheard. The server's output is read as it comes, 5 ms at a
# time, each piece stamped when it arrives; an effect is heard with the
# first piece that is not silent after its file was read.
latency() {
    printf 'object sign { text { Hello. } }\n=EOF=\n' > "$tmp/game/MAPS/WALK.TXT"
    printf '[startup]\nstartsong = TOWN.XM\nstartmap = WALK.VEK\n' > "$tmp/game/gamedata/game.ini"
    printf '[music]\nmusic_volume = 0\n' > "$tmp/game/soundsys.ini"
    { printf '80\n16 DOWN\n8\n'; for i in $(seq 12); do printf '3 ENTER\n37\n'; done; printf '40\n'; } > "$tmp/talk.in"
    parec -d out.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 2> /dev/null | python3 -c '
import sys, time
out = open(sys.argv[1], "w")
quiet = True
while True:
    b = sys.stdin.buffer.read1(4096)
    if not b:
        break
    if quiet and any(b):
        print("%.6f" % time.time(), file=out, flush=True)
    quiet = not any(b)' "$tmp/heard" &
    rec=$!
    sleep 0.5
    strace -f -qq --seccomp-bpf -e trace=openat -e signal=none -ttt -o "$tmp/trace" \
        "$VEK" --window --scale 2 --input "$tmp/talk.in" --ticks 640 "$tmp/game" > "$tmp/vek.log" 2>&1 \
        || fail "the game failed: $(cat "$tmp/vek.log")"
    kill "$rec" 2>/dev/null || true
    wait "$rec" 2>/dev/null || true
    rec=""
    grep -E 'sfx/pop(up|down).wav' "$tmp/trace" | awk '{ print $2 }' > "$tmp/asked"
    [ -s "$tmp/asked" ] || fail "the game never asked for an effect: $(cat "$tmp/vek.log")"
    [ -s "$tmp/heard" ] || fail "no effect reached the sound server's output"
    python3 - "$tmp/asked" "$tmp/heard" <<'PY'
import sys
asked = [float(l) for l in open(sys.argv[1])]
heard = [float(l) for l in open(sys.argv[2])]
ms = []
for a in asked:
    later = [h for h in heard if h >= a]
    if not later or later[0] - a > 0.5:
        sys.exit("an effect asked for at %.3f never reached the output" % a)
    ms.append(1000 * (later[0] - a))
ms.sort()
print("  %d effects: least %.1f ms, median %.1f ms, most %.1f ms" % (len(ms), ms[0], ms[len(ms) // 2], ms[-1]))
PY
}

for run in $(seq "$runs"); do
    [ "$runs" = 1 ] || echo "run $run of $runs"
    echo "standing in the town, window at scale 2, music into the sound server through SDL2's audio:"
    town sdl
    if compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" > /dev/null; then
        echo "the same through the library's ALSA driver:"
        town alsa
    fi
    echo "the same with sound off:"
    town off
    echo "from the tick that asks for an effect to its first sample at the output:"
    latency
done
