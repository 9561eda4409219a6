#!/bin/bash
# The real program in a window under Xvfb plays through a real ALSA output that
# writes to a WAV file (an .asoundrc in a scratch HOME); the recording must hold
# the start song: loud, its energy where music is, its notes TOWN.XM's and no other's.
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

HOME="$tmp/home" timeout 120 "$VEK" --window --ticks 400 "$tmp/game" > "$tmp/vek.log" 2>&1 \
    || fail "the game failed: $(cat "$tmp/vek.log")"
grep -qE 'vek: .*(MUSIC/|sfx/|soundsys)' "$tmp/vek.log" && fail "the game complained: $(grep -E 'vek: .*(MUSIC/|sfx/|soundsys)' "$tmp/vek.log")"
[ -s "$tmp/capture.wav" ] || fail "nothing was recorded: $(cat "$tmp/vek.log")"

# a number from "key=value" words in a line of vekmusic's report
field() { sed -n "s/.* $1=\([-0-9.]*\).*/\1/p" <<< "$2"; }
holds() { awk -v x="$1" "BEGIN { exit !(x $2) }"; }

report=$("$VEK_BUILD/vekmusic" --measure "$tmp/capture.wav" "$tmp/game/MUSIC/TOWN.XM") \
    || fail "the recording cannot be read"
sound=$(head -1 <<< "$report")
seconds=$(field seconds "$sound")
rms=$(field rms "$sound")
mid=$(field mid "$sound")
key=$(field key "$(tail -1 <<< "$report")")
echo "recorded: $sound"
echo "like TOWN.XM: $(tail -1 <<< "$report" | sed 's/.*: colour/colour/')"
holds "$seconds" ">= 5" || fail "only $seconds s were recorded"
holds "$rms" "> 0.01" || fail "the recording is silent (rms $rms)"
holds "$mid" "> 0.8" || fail "only a share of $mid of the recording lies in 60 Hz - 5 kHz"
holds "$key" "> 0.95" || fail "the recording's notes are not TOWN.XM's (likeness $key)"
for other in "$tmp"/game/MUSIC/*.XM; do
    [ "$(basename "$other")" = TOWN.XM ] && continue
    o=$(field key "$("$VEK_BUILD/vekmusic" --measure "$tmp/capture.wav" "$other" | tail -1)")
    echo "like $(basename "$other"): key=$o"
    holds "$(awk -v a="$key" -v b="$o" 'BEGIN { print a - b }')" "> 0.05" \
        || fail "the recording sounds as much like $(basename "$other") ($o) as like TOWN.XM ($key)"
done
echo "audio_capture: ok"
