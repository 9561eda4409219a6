#!/bin/bash
# The Debian package, as a distribution would build it: the committed tree
# (git archive, so nothing a build left behind) through dpkg-buildpackage,
# lintian with no errors, then the binary package installed (as root; else
# unpacked into a scratch root) and the installed demo played headless.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
version=$(dpkg-parsechangelog -S Version)
git archive --prefix="vek-$version/" HEAD | tar -x -C "$tmp"
(cd "$tmp/vek-$version" && dpkg-buildpackage -us -uc -j"$(nproc)") > "$tmp/build.log" 2>&1 ||
    fail "dpkg-buildpackage failed: $(tail -30 "$tmp/build.log")"
deb=$(ls "$tmp"/vek_"$version"_*.deb)
lintian --fail-on error "$tmp"/vek_"$version"_*.changes > "$tmp/lintian.log" 2>&1 ||
    fail "lintian reports errors: $(cat "$tmp/lintian.log")"
if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$tmp/install.log" 2>&1 ||
        fail "the package does not install: $(cat "$tmp/install.log")"
    root=""
else
    dpkg -x "$deb" "$tmp/root"
    root=$tmp/root
fi
# The installed program, started from an empty folder, plays the installed demo.
mkdir "$tmp/elsewhere"
(cd "$tmp/elsewhere" && HOME="$tmp" XDG_DATA_HOME="$tmp/xdg" "$root/usr/games/vek" --headless --ticks 80 \
    --state "$tmp/state.json") > "$tmp/play.log" 2>&1 || fail "the installed demo did not play: $(cat "$tmp/play.log")"
python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); sys.exit(j["tick"] != 80)' "$tmp/state.json" ||
    fail "the installed demo did not run its 80 ticks"
[ -z "$root" ] && apt-get remove -y -qq vek > /dev/null 2>&1
echo "debian package: ok ($(basename "$deb"), lintian: $(grep -c '^W:' "$tmp/lintian.log" || true) warnings)"
