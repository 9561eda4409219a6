#!/bin/bash
# The committed tree as a packager builds it: read-only, built into folders
# outside it. Two copies of it in different places, the first built into two
# folders at once and the second into a third, make the same programs (the
# game and every tool), byte for byte: no folder of the builder's is
# compiled into them. Nothing in the trees changes: the build writes only
# into its own folder, so two builds of one tree do not race.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d); trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
listing() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -exec md5sum {} + | sort); }
for tree in one/vek another/place/vek; do
    mkdir -p "$tmp/$tree"
    git archive HEAD | tar -x -C "$tmp/$tree"
    chmod -R a-w "$tmp/$tree"
    listing "$tmp/$tree" > "$tmp/${tree//\//-}.before"
done
builds="one/vek:built/here one/vek:built/somewhere/else another/place/vek:built/there"
jobs=$(( ($(nproc) + 2) / 3 ))
pids=""
for b in $builds; do
    tree=${b%%:*} out=$tmp/${b#*:}
    mkdir -p "$(dirname "$out")"
    (cmake -S "$tmp/$tree" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
        cmake --build "$out" -j"$jobs") > "$out.log" 2>&1 &
    pids="$pids $!"
done
set -- $pids
for b in $builds; do
    wait "$1" || fail "the build of ${b%%:*} into ${b#*:} failed: $(tail -20 "$tmp/${b#*:}.log")"
    shift
done
for tree in one/vek another/place/vek; do
    listing "$tmp/$tree" > "$tmp/${tree//\//-}.after"
    cmp -s "$tmp/${tree//\//-}.before" "$tmp/${tree//\//-}.after" ||
        fail "the build changed the tree $tree: $(diff "$tmp/${tree//\//-}.before" "$tmp/${tree//\//-}.after" | head)"
done
programs=$(cd "$tmp/built/here" && find . -maxdepth 1 -type f -perm -u+x -printf '%f\n' | sort)
[ "$(wc -l <<< "$programs")" -ge 9 ] || fail "the build made only these programs: $programs"
for p in $programs; do
    a=$(sha256sum < "$tmp/built/here/$p")
    for other in built/somewhere/else built/there; do
        b=$(sha256sum < "$tmp/$other/$p")
        [ "$a" = "$b" ] || fail "$p built in two folders differs: $(cmp "$tmp/built/here/$p" "$tmp/$other/$p" | head -1)"
    done
done
echo "reproducible: ok (a read-only tree, built three times, two at once: the same $(wc -w <<< $programs) programs; vek ${a%% *})"
