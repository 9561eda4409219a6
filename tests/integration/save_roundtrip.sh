#!/bin/bash
# A player walks, saves into a slot, quits through the menu, starts the game
# again and loads that slot: everything is as it was, headless and in a window
# under Xvfb; and veksave's print of the file agrees with both runs.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d)
xvfb=""
cleanup() { if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; fi; rm -rf "$tmp"; }
trap cleanup EXIT
makegame "$tmp/game"

{ printf '8 RIGHT\n16 DOWN\n'; saveslot 2; quit; } > "$tmp/save.in"
loadslot 2 > "$tmp/load.in"

# compare QUIT LOAD FILE: the state when the player quit, the state just
# after the load (the menu still open, so nothing has moved since), and the
# saved file as veksave prints it.
compare() {
    python3 - "$@" <<'PY'
import json, sys
quit, load, saved = (json.load(open(f)) for f in sys.argv[1:4])
bad = []
def same(what, a, b):
    if a != b:
        bad.append("%s: %s\n  wanted %s" % (what, json.dumps(a)[:300], json.dumps(b)[:300]))
kept = ["name", "sprite", "facing", "xpos", "ypos", "wander", "touch", "active", "solid", "speed"]
ent = lambda e: {k: e[k] for k in kept}
for f in ["party", "vars", "inventory", "invcount", "particlefx"]:
    same("quit " + f, quit[f], saved[f])
    same("load " + f, load[f], saved[f])
for f in ["title", "scriptname", "tilename", "backname"]:
    same("quit map " + f, quit["map"][f], saved["map"][f])
    same("load map " + f, load["map"][f], saved["map"][f])
for g in ["ground", "upper"]:
    same("quit grid " + g, quit["map"]["grids"][g], saved["map"]["grids"][g])
same("load grids", load["map"]["grids"], saved["map"]["grids"])
same("quit player", ent(quit["entities"][0]), saved["entities"][0])
same("load entities", [ent(e) for e in load["entities"]], saved["entities"])
same("player after load", [load["entities"][0][k] for k in ("xpos", "ypos")], [6, 7])
same("menu after load", [load["menu"]["curscreen"], load["menu"]["note"]], [2, ""])
same("quit by the menu", quit["exitme"], 1)
if bad:
    sys.exit("\n".join(bad))
PY
}

# play MODE: save and quit, start again and load, compare.
play() {
    rm -rf "$tmp/game/saves"
    "$VEK" "$1" --input "$tmp/save.in" --ticks 1000 --state "$tmp/quit.json" "$tmp/game" > "$tmp/log" 2>&1 ||
        fail "$1: the saving run failed: $(cat "$tmp/log")"
    t=$(jsonget "$tmp/quit.json" 'j["tick"]') n=$(ticks "$tmp/save.in")
    [ "$t" -ge $((n - 1)) ] && [ "$t" -lt 1000 ] || fail "$1: the game ran $t ticks of $n: Exit did not end it"
    [ -s "$tmp/game/saves/slot2.sav" ] || fail "$1: no saves/slot2.sav"
    "$VEK" "$1" --input "$tmp/load.in" --ticks "$(ticks "$tmp/load.in")" --state "$tmp/load.json" "$tmp/game" \
        > "$tmp/log" 2>&1 || fail "$1: the loading run failed: $(cat "$tmp/log")"
    "$VEK_BUILD/veksave" "$tmp/game/saves/slot2.sav" > "$tmp/saved.json" || fail "$1: veksave failed"
    compare "$tmp/quit.json" "$tmp/load.json" "$tmp/saved.json" || fail "$1: the loaded game differs"
}

play --headless

startxvfb "$tmp"
play --window
echo "save_roundtrip: ok"
