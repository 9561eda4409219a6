#!/bin/bash
# A save killed (SIGKILL) at any moment never loses the previous one: killed
# at each step of writing in turn (a preloaded hook), the slot holds the old
# save or the new one, byte for byte, whole; killed at random moments while it
# saves again and again, the slot is always a whole save; and a save after a
# kill works.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"
veksave=$VEK_BUILD/veksave
cc -shared -fPIC -O1 -o "$tmp/killhook.so" "$VEK_FIXTURES/saves/killhook.c" -ldl || fail "cannot build the hook"
# The sanitizers' runtime wants to come first among the libraries; the hook
# only passes calls on, so it may come before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# The old save: one step right. The new one: two steps down instead.
{ printf '8 RIGHT\n'; saveslot 1; } > "$tmp/old.in"
{ printf '16 DOWN\n'; saveslot 1; } > "$tmp/new.in"
"$VEK" --headless --input "$tmp/old.in" --ticks "$(ticks "$tmp/old.in")" "$tmp/game"
cp "$tmp/game/saves/slot1.sav" "$tmp/old.sav"
cp -r "$tmp/game" "$tmp/ref"
"$VEK" --headless --input "$tmp/new.in" --ticks "$(ticks "$tmp/new.in")" "$tmp/ref"
cp "$tmp/ref/saves/slot1.sav" "$tmp/new.sav"
cmp -s "$tmp/old.sav" "$tmp/new.sav" && fail "the two saves should differ"

# hooked K GAME: the new save's run in GAME, killed at step K of writing;
# waited for in the background, so that the shell does not report the kill.
hooked() {
    VEKKILL=$1 LD_PRELOAD="$tmp/killhook.so" "$VEK" --headless --input "$tmp/new.in" \
        --ticks "$(ticks "$tmp/new.in")" "$2" &
    wait $!
}

# Killed at step k of the save, for k = 1, 2, ... until a save gets through.
# The slot must be the old save up to some step and the new one after it.
seen="" k=1
while :; do
    rm -rf "$tmp/run"; cp -r "$tmp/game" "$tmp/run"
    set +e
    hooked $k "$tmp/run" > "$tmp/log" 2>&1
    status=$?
    set -e
    slot=$tmp/run/saves/slot1.sav
    if cmp -s "$slot" "$tmp/old.sav"; then now=old
    elif cmp -s "$slot" "$tmp/new.sav"; then now=new
    else fail "killed at step $k (status $status): the slot is neither save ($(stat -c %s "$slot" 2>&1) bytes)"; fi
    "$veksave" --check "$slot" > /dev/null || fail "killed at step $k: $("$veksave" --check "$slot")"
    seen="$seen $now"
    [ $status -eq 0 ] && break
    [ $status -eq 137 ] || fail "step $k: exit status $status, not a kill: $(cat "$tmp/log")"
    k=$((k + 1))
    [ $k -le 30 ] || fail "still killed after 30 steps"
done
case "$seen" in " old"*" new") ;; *) fail "the slot went:$seen" ;; esac
case "$seen" in *"new old"*) fail "the old save came back after the new one:$seen" ;; esac
[ $k -ge 5 ] || fail "only $k steps of writing were seen:$seen"

# A kill leaves the temporary file behind at some steps; saving again in that
# game still works.
hooked 3 "$tmp/run" > /dev/null 2>&1 && fail "step 3 was not killed"
"$VEK" --headless --input "$tmp/new.in" --ticks "$(ticks "$tmp/new.in")" "$tmp/run"
cmp -s "$tmp/run/saves/slot1.sav" "$tmp/new.sav" || fail "the save after a kill is not the new save"

# Saving over and over, killed at random moments: the slot is always whole.
{ printf '8 RIGHT\n'; saveslot 1; for i in $(seq 400); do click 150 25; click 175 25; done; } > "$tmp/many.in"
for i in $(seq 8); do
    rm -rf "$tmp/run"; cp -r "$tmp/game" "$tmp/run"
    "$VEK" --headless --input "$tmp/many.in" --ticks "$(ticks "$tmp/many.in")" "$tmp/run" > /dev/null 2>&1 &
    game=$!
    sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
    kill -KILL $game 2>/dev/null || true
    wait $game 2>/dev/null || true
    slot=$tmp/run/saves/slot1.sav
    [ -e "$slot" ] || continue
    "$veksave" --check "$slot" > /dev/null || fail "killed at random ($i): $("$veksave" --check "$slot")"
done
echo "save_kill: ok"
