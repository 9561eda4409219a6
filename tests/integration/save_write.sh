#!/bin/bash
# How a save is written, against what the game folder holds: a symbolic link
# where the temporary file once went is never written through; a saves/ that
# is a link is refused; a file size limit fails the save as a full disk does
# (the old save whole, no temporary file left, the game runs on); a saves/
# that is a file is named as the fault; and two games saving the same slot
# at once always leave a whole save.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d) one="" two=""
cleanup() { for g in $one $two; do kill "$g" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
makegame "$tmp/game"
veksave=$VEK_BUILD/veksave

{ printf '8 RIGHT\n'; saveslot 1; } > "$tmp/save.in"
{ printf '16 DOWN\n'; saveslot 1; } > "$tmp/again.in"
# play IN GAME: the input script in the game, its state in GAME.json.
play() { "$VEK" --headless --input "$1" --ticks "$(ticks "$1")" --state "$2.json" "$2" > "$2.log" 2>&1; }
note() { jsonget "$1.json" 'j["menu"]["note"]'; }
play "$tmp/save.in" "$tmp/game" || fail "the first save: $(cat "$tmp/game.log")"
cp "$tmp/game/saves/slot1.sav" "$tmp/old.sav"

# A link at the old temporary name, to a file outside the game.
echo "precious" > "$tmp/outside"
ln -s "$tmp/outside" "$tmp/game/saves/slot1.sav.tmp"
play "$tmp/again.in" "$tmp/game" || fail "a save beside a link: $(cat "$tmp/game.log")"
expect "the file the link names" "$(cat "$tmp/outside")" precious
expect "the save beside a link" "$(note "$tmp/game")" ""
"$veksave" --check "$tmp/game/saves/slot1.sav" > /dev/null || fail "the save beside a link is not whole"
expect "what saves/ holds" "$(ls "$tmp/game/saves" | tr '\n' ' ')" "slot1.sav slot1.sav.tmp "
rm "$tmp/game/saves/slot1.sav.tmp"
cp "$tmp/old.sav" "$tmp/game/saves/slot1.sav"

# saves/ a link to a folder elsewhere: refused, nothing written there.
cp -r "$tmp/game" "$tmp/linked"
mv "$tmp/linked/saves" "$tmp/elsewhere"
ln -s "$tmp/elsewhere" "$tmp/linked/saves"
play "$tmp/again.in" "$tmp/linked" || fail "a linked saves/: $(cat "$tmp/linked.log")"
expect "a linked saves/" "$(note "$tmp/linked")" "Save failed"
grep -q "saves/slot1.sav: not saved: the folder is a symbolic link" "$tmp/linked.log" ||
    fail "a linked saves/: the game said: $(cat "$tmp/linked.log")"
cmp -s "$tmp/elsewhere/slot1.sav" "$tmp/old.sav" || fail "the save went through the link"
expect "what the linked folder holds" "$(ls "$tmp/elsewhere")" "slot1.sav"

# A file size limit of 20 KB, less than a save (and than the state file, so
# none is asked for): the save fails, the game runs on to its last tick, the
# old save stays whole and no temporary file stays.
cp -r "$tmp/game" "$tmp/small"
(ulimit -f 20; "$VEK" --headless --input "$tmp/again.in" --ticks "$(ticks "$tmp/again.in")" "$tmp/small" \
    > "$tmp/small.log" 2>&1) || fail "under a file size limit the game ended: status $?: $(cat "$tmp/small.log")"
grep -q "not saved: cannot write: File too large; the old save is as it was" "$tmp/small.log" ||
    fail "the file size limit: the game said: $(cat "$tmp/small.log")"
cmp -s "$tmp/small/saves/slot1.sav" "$tmp/old.sav" || fail "the old save changed under the file size limit"
expect "what saves/ holds after a failed save" "$(ls "$tmp/small/saves")" "slot1.sav"

# saves a file: the message says so, not that the game folder is read-only.
cp -r "$tmp/game" "$tmp/file"
rm -r "$tmp/file/saves"; echo "not a folder" > "$tmp/file/saves"
HOME=$tmp/home XDG_DATA_HOME=$tmp/data play "$tmp/again.in" "$tmp/file" || fail "saves a file: $(cat "$tmp/file.log")"
grep -q "^vek: .*/file: its saves is not a folder; saved games are kept in $tmp/data/vek/file/saves" "$tmp/file.log" ||
    fail "saves a file: the game said: $(cat "$tmp/file.log")"

# Two games saving the same slot over and over at once, while a watcher
# reads the slot's length all the time: it is always a whole save's, and
# every save of both games gets through.
{ printf '8 RIGHT\n'; saveslot 1; for i in $(seq 300); do click 150 25; click 175 25; done; } > "$tmp/many.in"
whole=$(stat -c %s "$tmp/old.sav")
n=$(ticks "$tmp/many.in")
"$VEK" --headless --input "$tmp/many.in" --ticks $n "$tmp/game" > "$tmp/one.log" 2>&1 & one=$!
"$VEK" --headless --input "$tmp/many.in" --ticks $n "$tmp/game" > "$tmp/two.log" 2>&1 & two=$!
python3 - "$tmp/game/saves/slot1.sav" "$whole" $one $two > "$tmp/watch" 2>&1 <<'PY' || fail "a torn slot: $(cat "$tmp/watch")"
import os, sys
slot, whole, games = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def alive(game):
    try:
        return open("/proc/%s/stat" % game).read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False
looked = 0
while any(alive(g) for g in games):
    try:
        size = os.stat(slot).st_size
    except FileNotFoundError:
        continue
    looked += 1
    if size != whole:
        sys.exit("the slot held %d bytes, a save %d (looked %d times)" % (size, whole, looked))
print(looked)
PY
wait $one || fail "the first of two games failed: $(cat "$tmp/one.log")"
wait $two || fail "the second of two games failed: $(cat "$tmp/two.log")"
! grep -h "not saved" "$tmp/one.log" "$tmp/two.log" > "$tmp/failed" || fail "saves of two at once failed: $(head -3 "$tmp/failed")"
expect "what saves/ holds after two games" "$(ls "$tmp/game/saves")" "slot1.sav"
echo "save_write: ok (the slot's length read $(cat "$tmp/watch") times while two games saved)"
