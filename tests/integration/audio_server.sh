#!/bin/bash
# The real program in a window under Xvfb plays into a sound server as on a
# desktop (a PulseAudio of its own whose null sink keeps real time), through
# the game's own sound output over SDL's audio; what reaches the server's
# output, recorded from its monitor, must hold the start song: loud, its
# energy where music is, its notes TOWN.XM's and no other's. The game shows
# itself to the server by its name.
source "$(dirname "$0")/lib/game.sh"
playsetup

timeout 120 "$VEK" --window --ticks 720 "$tmp/game" > "$tmp/vek.log" 2>&1 &
game=$!
for i in $(seq 100); do pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Vek"' && break; sleep 0.1; done
pactl list sink-inputs | grep -q 'application.name = "Vek"' || fail "the game is not playing into the sound server: $(cat "$tmp/vek.log")"
# Twelve seconds of what the server plays, from a moment after the game's sound began.
sleep 0.5
timeout -s INT 12 parec -d out.monitor --format=s16le --rate=44100 --channels=2 --file-format=wav "$tmp/capture.wav" || true
wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
game=""
grep -q 'vek: ' "$tmp/vek.log" && fail "the game complained: $(cat "$tmp/vek.log")"
[ -s "$tmp/capture.wav" ] || fail "nothing was recorded"
heardsong "$tmp/capture.wav" "$tmp/game" TOWN.XM
echo "audio_server: ok"
