#!/bin/bash
# The web build's tests (make test-web): every recorded frame-hash walk on
# the wasm build under node, each in a process of its own as the walks need
# (two at a time), then the demo's page in headless Chromium against the
# native program (browser.js).
# run.sh BUILD WWW NATIVE: the web build folder, the page's folder, the
# native build folder.
set -euo pipefail
build=$(realpath "$1") www=$(realpath "$2") native=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export NODE_PATH=/usr/share/nodejs

walks=$(cd "$tmp" && node --no-experimental-fetch "$build/vekwebtests.js" --gtest_list_tests |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
[ -n "$walks" ] || { echo "FAIL: the wasm tests list no walks" >&2; exit 1; }
failed=0
# walk NAME: one walk in its own folder and node process; a line of its result.
walk() {
    mkdir -p "$tmp/$1" && cd "$tmp/$1"
    if node --no-experimental-fetch "$build/vekwebtests.js" --gtest_filter="$1" > log 2>&1; then
        echo "ok: wasm $1"
    else
        echo "FAIL: wasm $1"
        cat log
    fi
}
export -f walk
export build tmp
results=$(printf '%s\n' $walks | xargs -P 2 -I{} bash -c 'walk "{}"')
echo "$results"
grep -q '^FAIL' <<< "$results" && failed=1

node "$here/browser.js" "$www" "$native/vek" "$build/stage" || failed=1
[ $failed = 0 ] && echo "web tests: all passed"
exit $failed
