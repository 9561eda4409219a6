#!/bin/bash
# veklint as authors run it: the demo game lints clean; a broken script gives
# its report in the compiler convention with exit status 1; usage errors 2.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
lint="$VEK_BUILD/veklint"

"$lint" --werror "$VEK_DATA" > "$tmp/out" 2>&1 || fail "the demo game does not lint clean: $(cat "$tmp/out")"
[ ! -s "$tmp/out" ] || fail "the demo game gives reports: $(cat "$tmp/out")"

cp -r "$VEK_DATA/." "$tmp/game"
sed -i 's/^object guard {$/object guard {\n  jump sentry/' "$tmp/game/MAPS/TOWN.TXT"
line=$(grep -n "jump sentry" "$tmp/game/MAPS/TOWN.TXT" | cut -d: -f1)
status=0; "$lint" "$tmp/game" > "$tmp/out" 2> "$tmp/err" || status=$?
expect "exit status with an error" "$status" 1
expect "the report" "$(cat "$tmp/out")" \
    "$tmp/game/MAPS/TOWN.TXT:$line:8: error: jump to \"sentry\": TOWN.TXT has no such section; the script ends"
expect "the summary" "$(cat "$tmp/err")" "veklint: 1 error, 0 warnings"

status=0; "$lint" > /dev/null 2>&1 || status=$?
expect "no folder" "$status" 2
status=0; "$lint" "$tmp/nothing" > /dev/null 2>&1 || status=$?
expect "a folder without maps" "$status" 2
"$lint" --help | grep -q "usage: veklint" || fail "--help"
echo "veklint: ok"
