#!/bin/bash
# How much of one core the whole program takes in a window at 40 ticks a
# second while the player stands in the town, on a 16-bit and on a 24-bit X
# server: printed for the reader (a share of a core is never asserted here;
# it depends on the machine).
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
printf '[startup]\nstartsong = TOWN.XM\nstartmap = TOWN.VEK\n' > "$tmp/game/gamedata/game.ini"
cleanup() { if [ -n "${game:-}" ]; then kill -9 "$game" 2>/dev/null || true; fi; kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

for depth in 16 24; do
    startxvfb "$tmp" "800x600x$depth"
    "$VEK" --window --ticks 640 "$tmp/game" > "$tmp/vek.log" 2>&1 &
    game=$!
    # The CPU time of the process between 3 s and 13 s after its start, as a
    # share of those 10 s.
    share=$(coreshare "$game")
    wait "$game" || fail "$depth-bit X: the game failed: $(cat "$tmp/vek.log")"
    game=""
    echo "window at 40 ticks a second, standing in the town, $depth-bit X: $share% of a core"
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
done
echo "window_cpu: ok"
