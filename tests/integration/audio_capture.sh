#!/bin/bash
# The real program in a window under Xvfb plays through the library's own ALSA
# output, the one taken where SDL's audio cannot open (SDL told to use a driver
# it has not), into a real ALSA output that writes to a WAV file (an .asoundrc
# in a scratch HOME); the recording must hold the start song: loud, its energy
# where music is, its notes TOWN.XM's and no other's.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
mkdir "$tmp/home"
cat > "$tmp/home/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave { pcm "capture"; format S16_LE }
}
pcm.capture {
    type file
    file "$tmp/capture.wav"
    format "wav"
    slave.pcm "null"
}
EOF

startxvfb "$tmp"
cleanup() { kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

HOME="$tmp/home" SDL_AUDIODRIVER=absent timeout 120 "$VEK" --window --ticks 400 "$tmp/game" > "$tmp/vek.log" 2>&1 \
    || fail "the game failed: $(cat "$tmp/vek.log")"
grep -qE 'vek: .*(MUSIC/|sfx/|soundsys)' "$tmp/vek.log" && fail "the game complained: $(grep -E 'vek: .*(MUSIC/|sfx/|soundsys)' "$tmp/vek.log")"
[ -s "$tmp/capture.wav" ] || fail "nothing was recorded: $(cat "$tmp/vek.log")"

heardsong "$tmp/capture.wav" "$tmp/game" TOWN.XM
echo "audio_capture: ok"
