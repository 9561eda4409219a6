#!/bin/bash
# Two builds of the committed tree in different folders make the same
# program, byte for byte: no folder of the builder's is compiled into it.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for where in one/vek another/place/vek; do
    mkdir -p "$tmp/$where"
    git archive HEAD | tar -x -C "$tmp/$where"
    (cmake -S "$tmp/$where" -B "$tmp/$where/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
        cmake --build "$tmp/$where/build" -j"$(nproc)" --target vek) > "$tmp/build.log" 2>&1 ||
        fail "the build in $where failed: $(tail -20 "$tmp/build.log")"
done
a=$(sha256sum < "$tmp/one/vek/build/vek")
b=$(sha256sum < "$tmp/another/place/vek/build/vek")
[ "$a" = "$b" ] || fail "the programs built in two folders differ: $(cmp "$tmp/one/vek/build/vek" "$tmp/another/place/vek/build/vek" | head -1)"
echo "reproducible: ok (the program built in two folders is the same: ${a%% *})"
