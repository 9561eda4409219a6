#!/bin/bash
# The game's PO reader against gettext's own tools, on real translations
# others made: every .mo file of two Debian packages (fetched here, never
# kept) is turned back into a PO file by msgunfmt (in UTF-8, by msgconv),
# and the entries the game reads from it (veklint --po) are the entries
# gettext's msgfmt compiles from it, as Python's gettext module reads the
# compiled file (which leaves
# out the strings whose form depends on the system, such as "%Id": the game
# reads as many more entries as the .mo file's header counts). The fixture
# with contexts, plurals, escapes, fuzzy and obsolete entries is compiled by
# msgfmt and compared the same way.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for tool in msgfmt msgunfmt msgconv; do
    command -v $tool > /dev/null || fail "no $tool: install Debian's gettext (tools/install-deps)"
done
fetch() {
    mkdir -p "$tmp/debs" "$tmp/pkg"
    (cd "$tmp/debs" && apt-get download "$1" > "$tmp/apt.log" 2>&1) \
        || fail "cannot download the Debian package $1 with apt-get download: $(tail -1 "$tmp/apt.log")"
    dpkg -x "$tmp"/debs/"$1"_*.deb "$tmp/pkg"
}
fetch hello
fetch lightsoff

# compare MO PO NAME: the entries of MO (Python's gettext) and of PO (the game's reader)
compare() {
    "$VEK_BUILD/veklint" --po "$2" > "$tmp/ours.json" 2> "$tmp/ours.err" || fail "$2: $(cat "$tmp/ours.err")"
    python3 - "$1" "$tmp/ours.json" <<'PY' || fail "$3: the game's reader and gettext differ"
import gettext, json, os, sys
theirs = {}
# msgfmt writes no file for a PO file with no entries but its header
raw = open(sys.argv[1], "rb").read() if os.path.exists(sys.argv[1]) else b""
catalog = gettext.GNUTranslations(open(sys.argv[1], "rb"))._catalog if raw else {}
for key, text in catalog.items():
    if isinstance(key, tuple):
        if key[1] != 0:
            continue
        key = key[0]
    if key == "":
        continue
    ctxt, _, msgid = key.rpartition("\x04")
    theirs[(ctxt, msgid)] = text
ours = {}
for line in open(sys.argv[2], encoding="utf-8"):
    e = json.loads(line)
    ours[(e["msgctxt"], e["msgid"])] = e["msgstr"]
sysdep = int.from_bytes(raw[36:40], "little") if raw and int.from_bytes(raw[4:8], "little") & 0xffff else 0
for k in sorted(set(ours) | set(theirs)):
    if k in theirs and ours.get(k) != theirs[k]:
        print("%r: gettext %r, ours %r" % (k, theirs[k], ours.get(k)), file=sys.stderr)
        sys.exit(1)
if len(ours) - len(theirs) != sysdep:
    print("%d entries, gettext %d and %d depending on the system" % (len(ours), len(theirs), sysdep), file=sys.stderr)
    sys.exit(1)
print(len(ours))
PY
}
n=0 total=0
while IFS= read -r mo; do
    msgunfmt "$mo" | msgconv -t UTF-8 > "$tmp/it.po" || fail "$mo: msgunfmt and msgconv fail"
    rm -f "$tmp/it.mo"
    msgfmt -o "$tmp/it.mo" "$tmp/it.po" || fail "$mo: msgfmt refuses what msgunfmt made of it"
    got=$(compare "$tmp/it.mo" "$tmp/it.po" "$mo") || exit 1
    n=$((n + 1)) total=$((total + got))
done < <(find "$tmp/pkg" -name '*.mo' | sort)
[ "$n" -ge 100 ] || fail "only $n .mo files in the packages"
[ "$total" -ge 2000 ] || fail "only $total entries in the packages' .mo files"

msgfmt -c -o "$tmp/features.mo" "$VEK_FIXTURES/lang/features.po" || fail "msgfmt refuses the fixture"
expect "the fixture's entries" "$(compare "$tmp/features.mo" "$VEK_FIXTURES/lang/features.po" features.po)" 7
echo "po_gettext: ok ($n files, $total entries)"
