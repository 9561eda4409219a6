#!/bin/bash
# Plays the real program headless from input scripts: walking and running
# cover the cells they should, the trail keeps footprints, the view and the
# frame follow, and the state and screenshot files come out whole.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"

# 8 ticks at walking speed are one cell; 16 running are four more.
cat > "$tmp/walk.txt" <<'IN'
# walk one cell, then run four
8 RIGHT
mouse 10 20
16 RIGHT LSHIFT
IN
"$VEK" --headless --input "$tmp/walk.txt" --ticks 30 --state "$tmp/s.json" --screenshot "$tmp/after.png" "$tmp/game"
expect "ticks" "$(jsonget "$tmp/s.json" 'j["tick"]')" 30
expect "player column" "$(jsonget "$tmp/s.json" 'j["entities"][0]["xpos"]')" 10
expect "player row" "$(jsonget "$tmp/s.json" 'j["entities"][0]["ypos"]')" 5
expect "standing" "$(jsonget "$tmp/s.json" 'j["entities"][0]["step"]')" 0
expect "walking mode" "$(jsonget "$tmp/s.json" 'j["paused"]')" 0
expect "first load done" "$(jsonget "$tmp/s.json" 'j["startofgame"]')" 0
expect "map title" "$(jsonget "$tmp/s.json" 'j["map"]["title"]')" Walk
expect "grid rows" "$(jsonget "$tmp/s.json" 'len(j["map"]["grids"]["ground"])')" 128
expect "grid row width" "$(jsonget "$tmp/s.json" 'len(j["map"]["grids"]["ground"][5])')" 256
expect "party" "$(jsonget "$tmp/s.json" 'len(j["party"]) >= 1')" True
expect "inventory" "$(jsonget "$tmp/s.json" 'len(j["inventory"])')" 20

# Walking over the sand leaves footprints of steps to the right (252).
printf '100 RIGHT\n' > "$tmp/sand.txt"
"$VEK" --headless --input "$tmp/sand.txt" --ticks 110 --state "$tmp/sand.json" "$tmp/game"
expect "footprints" "$(jsonget "$tmp/sand.json" 'j["map"]["grids"]["ground"][5][24:30]')" fcfcfc

# The view: standing still, a frame is the same at tick 1 and tick 20 but
# for the wanderers and animation; after the walk the player's sprite moved.
"$VEK" --headless --ticks 1 --screenshot "$tmp/before.png" "$tmp/game"
expect "screenshot" "$(pngsize "$tmp/before.png")" 640x480
diff=$(compare -metric AE "$tmp/before.png" "$tmp/after.png" null: 2>&1 || true)
[ "${diff%% *}" -gt 500 ] || fail "the frame did not change as the player walked ($diff pixels)"

# Bad input scripts are refused with the file and line.
printf '5 RIGHT\n3 NOSUCHKEY\n' > "$tmp/bad.txt"
if "$VEK" --headless --input "$tmp/bad.txt" --ticks 5 "$tmp/game" 2> "$tmp/err"; then fail "bad script accepted"; fi
grep -q "bad.txt:2: unknown key name \"NOSUCHKEY\"" "$tmp/err" || fail "message: $(cat "$tmp/err")"
echo "walk: ok"
