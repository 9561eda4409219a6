#!/bin/bash
# Bad games and bad command lines: each gets one clear line on standard
# error naming the file or the cause and exit status 1 — never a crash.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/clean"

# case NAME FRAGMENT COMMAND...: in a fresh copy of the game ($g), after the
# case's damage, the program must exit 1 with FRAGMENT in its message.
run_case() {
    local name=$1 fragment=$2 damage=$3; shift 3
    g="$tmp/$name"
    rm -rf "$g"; cp -r "$tmp/clean" "$g"
    (cd "$g" && eval "$damage")
    set +e
    "$@" > "$tmp/out" 2> "$tmp/err"
    local status=$?
    set -e
    [ $status -eq 1 ] || fail "$name: exit status $status, wanted 1; stderr: $(cat "$tmp/err")"
    grep -qF -- "$fragment" "$tmp/err" || fail "$name: message lacks '$fragment': $(cat "$tmp/err")"
    [ "$(wc -l < "$tmp/err")" -le 2 ] || fail "$name: more than a line or two of errors: $(cat "$tmp/err")"
}

H=(--headless --ticks 3)
run_case missing-map "MAPS/NOPE.VEK: cannot open map file" \
    "sed -i 's/WALK.VEK/NOPE.VEK/' gamedata/game.ini" "$VEK" "${H[@]}" "$tmp/missing-map"
run_case short-map "shorter than its" \
    "head -c 49000 MAPS/WALK.VEK > x && mv x MAPS/WALK.VEK" "$VEK" "${H[@]}" "$tmp/short-map"
run_case no-entities "at least 1" \
    "printf '\0\0\0\0' | dd of=MAPS/WALK.VEK bs=1 seek=49216 conv=notrunc status=none" "$VEK" "${H[@]}" "$tmp/no-entities"
run_case absurd-count "counts 2147483647 entities" \
    "printf '\377\377\377\177' | dd of=MAPS/WALK.VEK bs=1 seek=49216 conv=notrunc status=none" "$VEK" "${H[@]}" "$tmp/absurd-count"
run_case missing-tiles "GFX/TOWN.PCX: cannot open picture" "rm GFX/TOWN.PCX" "$VEK" "${H[@]}" "$tmp/missing-tiles"
run_case missing-background "GFX/TOWNBG.PCX: cannot open picture" "rm GFX/TOWNBG.PCX" "$VEK" "${H[@]}" "$tmp/missing-background"
run_case damaged-tiles "GFX/TOWN.PCX: not a BMP, LBM, PCX, PNG or TGA picture" "head -c 300 /dev/zero | tr '\\0' j > GFX/TOWN.PCX" "$VEK" "${H[@]}" "$tmp/damaged-tiles"
run_case huge-tiles "GFX/TOWN.PCX: picture is 65536x512, more than the 16777216 pixels" \
    "printf '\xff\xff' | dd of=GFX/TOWN.PCX bs=1 seek=8 conv=notrunc status=none" "$VEK" "${H[@]}" "$tmp/huge-tiles"
# A tile sheet named outside the game folder is refused, though one lies there.
run_case tiles-outside 'MAPS/WALK.VEK: tile sheet "../../x.pcx" refused: name has a "." or ".." part' \
    "cp GFX/TOWN.PCX ../x.pcx && printf '../../x.pcx\0' | dd of=MAPS/WALK.VEK bs=1 seek=32 conv=notrunc status=none" \
    "$VEK" "${H[@]}" "$tmp/tiles-outside"
run_case missing-sprites "gfx/sprites.pcx: cannot open picture" "rm gfx/sprites.pcx" "$VEK" "${H[@]}" "$tmp/missing-sprites"
run_case missing-font "gfx/myfont.dat: cannot open the font file" "rm gfx/myfont.dat" "$VEK" "${H[@]}" "$tmp/missing-font"
# Damaged pictures at start-up: run-length data cut short in a 4-bit and a
# 32-bit BMP (the library's reader would corrupt its heap).
python3 "$VEK_FIXTURES/pictures/make.py" "$tmp/pics"
run_case rle4-short "GFX/TOWN.PCX: BMP picture's run-length data is cut short" \
    "cp '$tmp/pics/RLE4SHORT.BMP' GFX/TOWN.PCX" "$VEK" "${H[@]}" "$tmp/rle4-short"
run_case rle4-deep "GFX/TOWNBG.PCX: BMP picture claims RLE4 compression for 32-bit pixels" \
    "cp '$tmp/pics/RLE4DEEP.BMP' GFX/TOWNBG.PCX" "$VEK" "${H[@]}" "$tmp/rle4-deep"
# Damaged fonts: cut short (14, 33 and 45 bytes, and one glyph short), a
# glyph wider than any, a packed datafile.
for len in 14 33 45 1280; do
    run_case "font-cut-$len" "gfx/myfont.dat: " "head -c $len gfx/myfont.dat > x && mv x gfx/myfont.dat" \
        "$VEK" "${H[@]}" "$tmp/font-cut-$len"
done
run_case font-glyph "gfx/myfont.dat: a glyph of the font is larger than 32767 pixels" \
    "printf '\xff\xff' | dd of=gfx/myfont.dat bs=1 seek=55 conv=notrunc status=none" "$VEK" "${H[@]}" "$tmp/font-glyph"
run_case font-packed "gfx/myfont.dat: the datafile is packed" \
    "printf 'slh!' | dd of=gfx/myfont.dat bs=1 seek=0 conv=notrunc status=none" "$VEK" "${H[@]}" "$tmp/font-packed"
run_case no-game-folder "cannot enter the game folder" ":" "$VEK" "${H[@]}" "$tmp/nowhere"
run_case unknown-option "unknown option --fly" ":" "$VEK" --fly
run_case bad-ticks "--ticks needs a whole number" ":" "$VEK" --headless --ticks 0 "$tmp/clean"
run_case bad-scale "--scale needs a whole number from 0 to 16" ":" "$VEK" --headless --scale 17 "$tmp/clean"
run_case scale-not-a-number "--scale needs a whole number from 0 to 16" ":" "$VEK" --headless --scale 2x "$tmp/clean"
run_case scale-past-int "--scale needs a whole number from 0 to 16" ":" "$VEK" --headless --ticks 3 --scale 4294967298 "$tmp/clean"
run_case missing-input "nothere.txt: cannot open input script" ":" "$VEK" --headless --input "$tmp/nothere.txt" "$tmp/clean"
printf 'mouse 10\n' > "$tmp/badmouse.txt"
run_case bad-mouse-line "badmouse.txt:1: expected: mouse X Y" ":" "$VEK" --headless --input "$tmp/badmouse.txt" "$tmp/clean"
printf '0 LEFT\n' > "$tmp/zero.txt"
run_case zero-ticks "zero.txt:1: expected a tick count" ":" "$VEK" --headless --input "$tmp/zero.txt" "$tmp/clean"
run_case no-display "no display" ":" env -u DISPLAY "$VEK" --window --ticks 3 "$tmp/clean"

# Missing tables are a warning only: the game runs with the empty slot and
# one default member.
g="$tmp/no-tables"; cp -r "$tmp/clean" "$g"; rm "$g/gamedata/items.dat" "$g/gamedata/players.dat"
"$VEK" --headless --ticks 3 --state "$tmp/nt.json" "$g" 2> "$tmp/err" || fail "missing tables stopped the game"
grep -q "warning: gamedata/items.dat" "$tmp/err" || fail "no warning for items.dat"
expect "items" "$(jsonget "$tmp/nt.json" 'len(j["items"])')" 1
expect "party" "$(jsonget "$tmp/nt.json" '[p["name"] for p in j["party"]]')" "['Player']"

"$VEK" --help | grep -q "usage: vek" || fail "--help"
"$VEK" --version | grep -q "^vek " || fail "--version"
echo "errors: ok"
