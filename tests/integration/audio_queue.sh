#!/bin/bash
# The game's stream asks the sound server (a PulseAudio of its own, under
# Xvfb) to keep about 46 ms of sound queued: four of the game's mixes, so
# that the server asks for samples half as often as with the one mix SDL
# asks for by itself, and effects still come quickly. What the server holds
# for the stream is read ten times, and the most it held must lie between
# 25 and 60 ms. A player who set PULSE_LATENCY_MSEC keeps their own queue.
source "$(dirname "$0")/lib/game.sh"
playsetup

# queued [VAR=VALUE...]: the most the server held of the game's stream, in ms.
queued() {
    env "$@" timeout 120 "$VEK" --window --ticks 320 "$tmp/game" > "$tmp/vek.log" 2>&1 &
    game=$!
    for i in $(seq 100); do pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Vek"' && break; sleep 0.1; done
    local most=0 now
    for i in $(seq 10); do
        sleep 0.2
        now=$(pactl list sink-inputs | sed -n 's/.*Buffer Latency: \([0-9]*\) usec.*/\1/p' | head -1)
        [ -n "$now" ] && [ "$now" -gt "$most" ] && most=$now
    done
    wait "$game" || fail "the game failed: $(cat "$tmp/vek.log")"
    game=""
    echo $((most / 1000))
}

ms=$(queued)
echo "the game's own queue: $ms ms"
[ "$ms" -ge 25 ] && [ "$ms" -le 60 ] || fail "the server held at most $ms ms of the game's sound, not 25-60"
ms=$(queued PULSE_LATENCY_MSEC=200)
echo "with PULSE_LATENCY_MSEC=200: $ms ms"
[ "$ms" -ge 100 ] || fail "the player's PULSE_LATENCY_MSEC=200 was not kept: the server held at most $ms ms"
echo "audio_queue: ok"
