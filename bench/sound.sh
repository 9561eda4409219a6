#!/bin/bash
# What sound costs the whole program, played into a sound server that keeps
# real time (a PulseAudio of its own with a null sink, under an Xvfb of its
# own): the share of one core standing in the town in a window at scale 2
# with the music playing, and the time from the tick that asks for an effect
# (the text box's opening sound, the moment the game reads its file) to the
# effect's first sample at the server's output. Printed, never asserted.
#   bench/sound.sh [BUILD]   (BUILD: a build folder, default build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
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

# The share of a core, between 3 s and 13 s after the start: through the
# game's own output, and (where ALSA's PulseAudio plugin is installed) for
# comparison through the library's own ALSA driver into the same server.
makegame "$tmp/game"
printf '[startup]\nstartsong = TOWN.XM\nstartmap = TOWN.VEK\n' > "$tmp/game/gamedata/game.ini"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"
for output in "SDL2's audio" "the library's ALSA driver"; do
    [ "$output" = "SDL2's audio" ] || compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" > /dev/null || continue
    [ "$output" = "SDL2's audio" ] && unset SDL_AUDIODRIVER || export SDL_AUDIODRIVER=absent
    "$VEK" --window --scale 2 --ticks 640 "$tmp/game" > "$tmp/vek.log" 2>&1 &
    game=$!
    share=$(coreshare "$game")
    wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
    game=""
    echo "standing in the town, window at scale 2, music into the sound server through $output: $share% of a core"
done
unset SDL_AUDIODRIVER

# The latency: the player walks to the sign and talks to it, so the text box
# opens with its sound; the music plays on at volume 0, unheard. The server's output is read as it
# comes, 5 ms at a time; each piece is stamped when it arrives.
printf 'object sign { text { Hello. } }\n=EOF=\n' > "$tmp/game/MAPS/WALK.TXT"
printf '[startup]\nstartsong = TOWN.XM\nstartmap = WALK.VEK\n' > "$tmp/game/gamedata/game.ini"
printf '[music]\nmusic_volume = 0\n' > "$tmp/game/soundsys.ini"
printf '80\n16 DOWN\n8\n3 ENTER\n80\n' > "$tmp/talk.in"
parec -d out.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 | python3 -c '
import sys, time
out = open(sys.argv[1], "w")
while True:
    b = sys.stdin.buffer.read1(4096)
    if not b:
        break
    if any(b):
        print("%.6f" % time.time(), file=out, flush=True)
        break
sys.stdin.buffer.read()' "$tmp/heard" &
rec=$!
sleep 0.5
strace -f -qq --seccomp-bpf -e trace=openat -e signal=none -ttt -o "$tmp/trace" \
    "$VEK" --window --scale 2 --input "$tmp/talk.in" --ticks 187 "$tmp/game" > "$tmp/vek.log" 2>&1 \
    || fail "the game failed: $(cat "$tmp/vek.log")"
kill "$rec" 2>/dev/null || true
asked=$(grep -m1 'sfx/popup.wav' "$tmp/trace" | awk '{ print $2 }')
[ -n "$asked" ] || fail "the game never asked for the effect: $(cat "$tmp/vek.log")"
[ -s "$tmp/heard" ] || fail "the effect never reached the sound server's output"
echo "from the tick that asks for an effect to its first sample at the output: $(awk -v a="$asked" -v h="$(cat "$tmp/heard")" 'BEGIN { printf "%.1f", 1000 * (h - a) }') ms"
