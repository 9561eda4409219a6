#!/bin/bash
# The inn's yard in the real program, headless, from its recorded walk: the
# coins, the key bought from Marta, the gate, the lever's bridge and the
# chest, then out to the town and back over the bridge, to the yard's song. The changed cells
# are in the state at the end, in a save made there (veksave shows them),
# and in the game loaded from that save, where the bridge still carries.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cp -r "$VEK_DATA/." "$tmp/game"
rm -rf "$tmp/game/saves"
walk=$VEK_FIXTURES/scripts/adventure_inn.txt

# run NAME INPUT: the program over the whole input script, its state in $tmp/NAME.json.
run() {
    "$VEK" --headless --input "$2" --ticks "$(($(ticks "$2") + 40))" --state "$tmp/$1.json" "$tmp/game" \
        2> "$tmp/$1.err" || fail "$1: the program failed: $(cat "$tmp/$1.err")"
    [ ! -s "$tmp/$1.err" ] || fail "$1: messages on standard error: $(cat "$tmp/$1.err")"
}
vars() { jsonget "$tmp/$1.json" '" ".join("%s=%d" % (v["name"], v["value"]) for v in j["vars"])'; }
items() { jsonget "$tmp/$1.json" '" ".join("%s:%d" % (j["items"][n]["name"], c + 1) for n, c in zip(j["inventory"], j["invcount"]) if n)'; }
# cells NAME: the changed cells as they are in the grids of the map shown.
cells() {
    jsonget "$tmp/$1.json" '" ".join("%s(%d,%d)=%d" % (g, x, y, int(j["map"]["grids"][g][y][2 * x:2 * x + 2], 16))
        for g, x, y in [("ground", 10, 8), ("collision", 10, 8), ("ground", 10, 5), ("ground", 20, 11),
                        ("ground", 21, 11), ("collision", 20, 11), ("collision", 21, 11)])'
}
changes() { jsonget "$1" 'j["map"]["filename"] + ": " + " ".join("%s/%s(%d,%d)=%d" % (c["map"], c["grid"], c["x"], c["y"], c["tile"]) for c in j["map"]["changes"])'; }
where() { jsonget "$tmp/$1.json" '"%s (%d, %d)" % (j["map"]["filename"], j["entities"][0]["xpos"], j["entities"][0]["ypos"])'; }
changed="ground(10,8)=117 collision(10,8)=0 ground(10,5)=157 ground(20,11)=128 ground(21,11)=128 collision(20,11)=0 collision(21,11)=0"
remembered="INN.VEK: INN.VEK/ground(10,8)=117 INN.VEK/collision(10,8)=0 INN.VEK/ground(10,5)=157 INN.VEK/ground(20,11)=128 INN.VEK/ground(21,11)=128 INN.VEK/collision(20,11)=0 INN.VEK/collision(21,11)=0"

run walk "$walk"
expect "walk: where" "$(where walk)" "INN.VEK (22, 11)"
expect "walk: variables" "$(vars walk)" "coinsfound=1 coins=1 buy=1 gateopen=1 bridge=1 chestopened=1"
expect "walk: items" "$(items walk)" "Silver Coin:1 Gate Key:1 Cake:1"
expect "walk: the changed cells after coming back" "$(cells walk)" "$changed"
expect "walk: the changes remembered" "$(changes "$tmp/walk.json")" "$remembered"
expect "walk: walking" "$(jsonget "$tmp/walk.json" 'j["paused"]')" 0
expect "walk: the yard's song, in Ogg Vorbis" "$(jsonget "$tmp/walk.json" 'j["songname"]')" SPRING.OGG

# Saved on the far bank: the save's changes part, as veksave prints and checks it.
{ cat "$walk"; saveslot 1; } > "$tmp/save.in"
run save "$tmp/save.in"
save=$tmp/game/saves/slot1.sav
out=$("$VEK_BUILD/veksave" --check "$save") || fail "veksave --check refused the save: $out"
case "$out" in *", 7 changed cells, "*) ;; *) fail "veksave --check: $out" ;; esac
"$VEK_BUILD/veksave" "$save" > "$tmp/print.json" || fail "veksave did not print the save"
expect "veksave: the changes" "$(changes "$tmp/print.json")" "$remembered"

# Loaded in a new game: the yard as it was saved, and the bridge still carries.
{ loadslot 1; press ESC; press ESC; printf '20\n16 LEFT\n20\n'; } > "$tmp/load.in"
run load "$tmp/load.in"
expect "load: the changes" "$(changes "$tmp/load.json")" "$remembered"
expect "load: the changed cells" "$(cells load)" "$changed"
expect "load: back over the bridge" "$(where load)" "INN.VEK (20, 11)"
echo "adventure_inn: ok"
