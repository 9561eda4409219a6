#!/bin/bash
# --timedemo plays the same ticks as a headless run, back to back, and prints
# one line: the ticks, the seconds they took and the ticks per second.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"
printf '30 RIGHT\n20 DOWN LSHIFT\n' > "$tmp/walk.in"

out=$("$VEK" --timedemo --input "$tmp/walk.in" --ticks 90 --state "$tmp/demo.json" "$tmp/game")
"$VEK" --headless --input "$tmp/walk.in" --ticks 90 --state "$tmp/headless.json" "$tmp/game"
[ "$(wc -l <<< "$out")" = 1 ] || fail "more than one line: $out"
[[ "$out" =~ ^timedemo:\ 90\ ticks\ in\ [0-9]+\.[0-9]{3}\ s,\ [0-9]+\ ticks\ per\ second ]] \
    || fail "the line is not ticks, seconds and ticks per second: $out"
cmp -s "$tmp/demo.json" "$tmp/headless.json" || fail "the timedemo's game differs from the headless run's"
echo "$out"
echo "timedemo: ok"
