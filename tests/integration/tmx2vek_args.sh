#!/bin/bash
# tmx2vek's command line: --gfx DIR before, between or after the two files
# converts; a command line that is none of the usage's names the argument at
# fault in its first line, then shows the usage, with status 2.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cp "$VEK_FIXTURES"/tmx/csv.tmx "$VEK_FIXTURES"/tmx/*.tsx "$tmp/"
mkdir -p "$tmp/MAPS" "$tmp/art"
tool="$VEK_BUILD/tmx2vek"
for order in "--gfx $tmp/art $tmp/csv.tmx $tmp/MAPS/A.VEK" "$tmp/csv.tmx --gfx $tmp/art $tmp/MAPS/A.VEK" \
    "$tmp/csv.tmx $tmp/MAPS/A.VEK --gfx $tmp/art"; do
    rm -f "$tmp/MAPS/A.VEK"
    # shellcheck disable=SC2086
    "$tool" $order > "$tmp/out" 2>&1 || fail "tmx2vek $order: $(cat "$tmp/out")"
    [ -s "$tmp/MAPS/A.VEK" ] || fail "tmx2vek $order wrote no map"
done
# case WANTED-FIRST-LINE ARGS...
case_() {
    local want=$1; shift
    set +e
    "$tool" "$@" > "$tmp/out" 2> "$tmp/err"
    local status=$?
    set -e
    expect "tmx2vek $*: status" "$status" "2"
    expect "tmx2vek $*: first line" "$(head -1 "$tmp/err")" "tmx2vek: $want"
    grep -q "^usage: tmx2vek" "$tmp/err" || fail "tmx2vek $*: no usage after the line: $(cat "$tmp/err")"
}
case_ "--gfx needs a folder after it" a.tmx B.VEK --gfx
case_ '"c": one argument too many (IN and OUT are a.tmx and B.VEK)' a.tmx B.VEK c
case_ '"-x" is not an option (--gfx DIR, --export, --help)' -x a.tmx B.VEK
case_ "--gfx is given twice" --gfx d --gfx e a.tmx B.VEK
case_ "OUT.VEK is missing after the map to convert" a.tmx
case_ "IN and OUT are missing" --gfx d
case_ "--export needs IN.VEK, OUT.tmx and TILESET.tsx" --export A.VEK b.tmx
case_ '"e": one argument too many for --export' --export A.VEK b.tmx c.tsx d.tsx e
echo "tmx2vek_args: ok"
