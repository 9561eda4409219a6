#!/bin/bash
# veksave on saves the game made: the print uses the state JSON's field names
# and values, --check passes a whole save and names the fault and its byte in
# a damaged one, and the inventory is checked against the game's item table.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"
veksave=$VEK_BUILD/veksave

{ printf '8 RIGHT\n'; saveslot 1; } > "$tmp/save.in"
"$VEK" --headless --input "$tmp/save.in" --ticks "$(ticks "$tmp/save.in")" --state "$tmp/s.json" "$tmp/game"
save=$tmp/game/saves/slot1.sav

# The print: the file's fields under the state JSON's names, and its values.
"$veksave" "$save" > "$tmp/p.json" || fail "veksave did not print a whole save"
python3 - "$tmp/s.json" "$tmp/p.json" <<'PY' || fail "veksave's print does not match the game"
import json, sys
state, printed = (json.load(open(f)) for f in sys.argv[1:3])
bad = []
top = {"party", "vars", "inventory", "invcount", "songname", "particlefx", "map", "entities"}
if set(printed) != top:
    bad.append("top-level fields %s, wanted %s" % (sorted(printed), sorted(top)))
for f in ["party", "vars", "inventory", "invcount", "songname", "particlefx"]:
    if printed.get(f) != state[f]:
        bad.append("%s differs" % f)
extra = set(printed["map"]) - set(state["map"])
if extra or printed["map"]["grids"]["ground"] != state["map"]["grids"]["ground"]:
    bad.append("map: fields %s not in the state, or ground differs" % sorted(extra))
for e, s in zip(printed["entities"], state["entities"]):
    if set(e) - set(s) or any(e[k] != s[k] for k in e):
        bad.append("entity %s: %s, in the game %s" % (e["name"], e, s))
if len(printed["entities"]) != len(state["entities"]):
    bad.append("%d entities, the game has %d" % (len(printed["entities"]), len(state["entities"])))
if bad:
    sys.exit("\n".join(bad))
PY

# --check of the whole save: its counts and its length.
out=$("$veksave" --check "$save") || fail "--check refused a whole save: $out"
p=$(jsonget "$tmp/s.json" 'len(j["party"])') v=$(jsonget "$tmp/s.json" 'len(j["vars"])')
e=$(jsonget "$tmp/s.json" 'len(j["entities"])') size=$(stat -c %s "$save")
expect "length" "$size" $((82 + 57 * p + 44 * v + 49220 + 29 * e))
expect "--check" "$out" "$save: a whole, loadable save: $p party members, $v variables, $e entities, $size bytes"

# Damaged copies: --check says why and where, the print refuses with status 1.
# refused NAME FRAGMENT: the damaged copy $tmp/bad.sav must be refused so.
refused() {
    set +e
    out=$("$veksave" --check "$tmp/bad.sav" 2>&1)
    local status=$?
    "$veksave" "$tmp/bad.sav" > "$tmp/out" 2> "$tmp/err"
    local printstatus=$?
    set -e
    [ $status -eq 1 ] || fail "$1: --check exit status $status: $out"
    case "$out" in *"not loadable: at byte "*) ;; *) fail "$1: --check said: $out" ;; esac
    case "$out" in *"$2"*) ;; *) fail "$1: --check said: $out" ;; esac
    [ $printstatus -eq 1 ] && [ ! -s "$tmp/out" ] || fail "$1: printed a damaged save"
    grep -q "not loadable: at byte" "$tmp/err" || fail "$1: the print's message: $(cat "$tmp/err")"
}
head -c 5000 "$save" > "$tmp/bad.sav"
refused "cut short" "at byte 0: the file is cut short"
cp "$save" "$tmp/bad.sav"; printf '\x00\x00\x00\x00' | dd of="$tmp/bad.sav" bs=1 seek=0 conv=notrunc status=none
refused "no party" "at least 1"
cp "$save" "$tmp/bad.sav"; printf 'x' >> "$tmp/bad.sav"
refused "a byte too many" "past the last entity"
tiles=$((82 + 57 * p + 44 * v + 32))
cp "$save" "$tmp/bad.sav"; printf '../../x.pcx\0' | dd of="$tmp/bad.sav" bs=1 seek=$tiles conv=notrunc status=none
refused "a path for the tile sheet" "at byte $tiles: the map's tile sheet"
song=$((48 + 57 * p + 44 * v))
cp "$save" "$tmp/bad.sav"; printf '\x1b]0;owned\x07\x1b[2J.XM\0' | dd of="$tmp/bad.sav" bs=1 seek=$song conv=notrunc status=none
refused "a song with terminal codes" \
    'at byte '$song': the song name "\x1b]0;owned\x07\x1b[2J.XM" refused: name holds a control character'
! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f]' <<< "$out" || fail "a song with terminal codes: raw codes printed: $(cat -v <<< "$out")"
# Speeds the game cannot play: a step at 0 never ends, one below it runs
# off for ever.
speed=$((49302 + 57 * p + 44 * v + 25))
for bytes in '\x00\x00\x00\x00 0' '\x00\x36\x65\xc4 -1000000000' '\x00\x00\x00\x80 -2147483648'; do
    cp "$save" "$tmp/bad.sav"; printf "${bytes%% *}" | dd of="$tmp/bad.sav" bs=1 seek=$speed conv=notrunc status=none
    refused "speed ${bytes#* }" "at byte $speed: entity 0's speed is ${bytes#* }; an entity moves at least 1 pixel a tick"
done

# The inventory is checked against the item table of the save's game (the
# folder above saves/), or of --game DIR.
inv=$((8 + 57 * p + 44 * v))
printf '\x01' | dd of="$save" bs=1 seek=$inv conv=notrunc status=none
"$veksave" --check "$save" > /dev/null || fail "item 1 refused by the demo's item table"
mkdir -p "$tmp/empty/gamedata"; : > "$tmp/empty/gamedata/items.dat"
cp "$tmp/game/gamedata/players.dat" "$tmp/empty/gamedata/"
cp "$save" "$tmp/bad.sav"
set +e; out=$("$veksave" --check --game "$tmp/empty" "$tmp/bad.sav"); status=$?; set -e
[ $status -eq 1 ] || fail "an item beyond an empty item table passed: $out"
case "$out" in *"at byte $inv: inventory slot 1 holds item 1"*) ;; *) fail "--game: $out" ;; esac
cp "$save" "$tmp/alone.sav"
out=$("$veksave" --check "$tmp/alone.sav") || fail "a save away from its game: $out"
case "$out" in *"item numbers not checked"*) ;; *) fail "a save away from its game: $out" ;; esac

# The command line.
set +e
"$veksave" > /dev/null 2>&1; s1=$?
"$veksave" --bogus "$save" > /dev/null 2>&1; s2=$?
"$veksave" "$tmp/nosuch.sav" 2> "$tmp/err" > /dev/null; s3=$?
set -e
expect "no file" "$s1" 2
expect "unknown option" "$s2" 2
expect "missing file" "$s3" 1
grep -q "nosuch.sav: cannot open" "$tmp/err" || fail "missing file: $(cat "$tmp/err")"
"$veksave" --help | grep -q "usage: veksave" || fail "--help"
echo "save_veksave: ok"
