#!/bin/bash
# Every song the build made plays in a second, independent player: openmpt123
# takes it for an XM module, finds DUMB's length, renders it without complaint,
# and its rendering is the same music (spectrum and notes) as DUMB's.
source "$(dirname "$0")/lib/game.sh"
command -v openmpt123 > /dev/null || fail "openmpt123 is not installed (tools/install-deps)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# a number from "key=value" words in a line of vekmusic's report
field() { sed -n "s/.* $1=\([-0-9.]*\).*/\1/p" <<< "$2"; }
# the awk test $2 on the number $1 holds
holds() { awk -v x="$1" "BEGIN { exit !(x $2) }"; }

songs=0
for xm in "$VEK_DATA"/MUSIC/*.XM; do
    name=$(basename "$xm")
    songs=$((songs + 1))
    info=$(openmpt123 --info "$xm" 2>&1) || fail "$name: openmpt123 --info failed: $info"
    grep -q '^Type\.*: xm' <<< "$info" || fail "$name: openmpt123 does not take it for an XM module: $info"
    grep -qi 'warning\|error' <<< "$info" && fail "$name: openmpt123 complains: $info"
    duration=$(sed -n 's/^Duration\.*: \([0-9]*\):\([0-9.]*\)$/\1 \2/p' <<< "$info" | awk '{ print $1 * 60 + $2 }')
    [ -n "$duration" ] || fail "$name: no duration in: $info"
    holds "$duration" ">= 30" || fail "$name: openmpt123 plays it for $duration s, wanted 30 or more"

    cp "$xm" "$tmp/$name"
    out=$(openmpt123 --render --output-type wav --no-float --samplerate 44100 --force "$tmp/$name" 2>&1) \
        || fail "$name: openmpt123 --render failed: $out"
    [ -s "$tmp/$name.wav" ] || fail "$name: openmpt123 rendered nothing: $out"
    report=$("$VEK_BUILD/vekmusic" --measure "$tmp/$name.wav" "$xm") || fail "$name: cannot measure the render"
    like=$(tail -1 <<< "$report")
    rms=$(field rms "$(head -1 <<< "$report")")
    dumbsec=$(field seconds "$like")
    gap=$(awk -v a="$duration" -v b="$dumbsec" 'BEGIN { print a - b }')
    holds "$gap" "< 0.5 && x > -0.5" || fail "$name: openmpt123 plays $duration s, DUMB $dumbsec s"
    colour=$(field colour "$like")
    key=$(field key "$like")
    holds "$rms" "> 0.02" || fail "$name: openmpt123's render is nearly silent (rms $rms)"
    holds "$colour" "> 0.95" || fail "$name: the spectra of the two players differ (likeness $colour)"
    holds "$key" "> 0.95" || fail "$name: the notes of the two players differ (likeness $key)"
    echo "$name: ${duration} s in openmpt123, ${dumbsec} s in DUMB, spectrum $colour, notes $key"
done
[ "$songs" -ge 4 ] || fail "only $songs songs in $VEK_DATA/MUSIC, wanted the demo's four"
echo "xm_openmpt: ok"
