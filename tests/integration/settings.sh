#!/bin/bash
# Settings files as authors and damaged downloads leave them, run through the
# real program: a file the library's reader cannot pass is refused with one
# line and exit 1; names in game.ini follow the loaders' name rule; keys that
# are not where the game reads them get one line naming what was expected.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/clean"
ini="$VEK_FIXTURES/ini"

# case NAME FIXTURE TARGET STATUS FRAGMENT: the game with FIXTURE as its file
# TARGET (and $DAMAGE done in its folder) must end with STATUS, with FRAGMENT
# in its first line of messages (more may follow: the default song and map
# that a game.ini the game cannot use leaves are not in the test game) and no raw control character
# in them, or with no message at all for an empty FRAGMENT; its state is in
# $tmp/NAME.json.
run_case() {
    local name=$1 fixture=$2 target=$3 want=$4 fragment=$5
    local g="$tmp/$name"
    rm -rf "$g"; cp -r "$tmp/clean" "$g"
    [ -z "$fixture" ] || cp "$ini/$fixture" "$g/$target"
    [ -z "${DAMAGE:-}" ] || (cd "$g" && eval "$DAMAGE")
    set +e
    timeout 60 "$VEK" --headless --ticks 3 --state "$tmp/$name.json" "$g" > "$tmp/out" 2> "$tmp/err"
    local status=$?
    set -e
    [ $status -eq "$want" ] || fail "$name: exit status $status, wanted $want; stderr: $(cat -v "$tmp/err")"
    if [ -z "$fragment" ]; then
        [ ! -s "$tmp/err" ] || fail "$name: messages: $(cat -v "$tmp/err")"
        return
    fi
    head -1 "$tmp/err" | grep -qF -- "$fragment" || fail "$name: first line lacks '$fragment': $(cat -v "$tmp/err")"
    [ "$(wc -l < "$tmp/err")" -le 3 ] || fail "$name: more than three lines: $(cat -v "$tmp/err")"
    ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$tmp/err" || fail "$name: raw control characters: $(cat -v "$tmp/err")"
}

broken="broken UTF-8 that the settings reader cannot pass"
run_case gfx-broken gfx_broken_utf8.ini gfx.ini 1 "gfx.ini: settings file refused at byte 27: $broken"
run_case sound-broken soundsys_broken_utf8.ini soundsys.ini 1 "soundsys.ini: settings file refused at byte 22: $broken"
run_case game-broken game_broken_utf8.ini gamedata/game.ini 1 "gamedata/game.ini: settings file refused at byte 29: $broken"
DAMAGE="head -c 70000 /dev/zero | tr '\\0' '#' > gfx.ini" \
    run_case gfx-too-long "" gfx.ini 1 "gfx.ini: settings file refused at byte 65536: longer than a settings file may be"
DAMAGE="rm gfx.ini && mkdir gfx.ini" run_case gfx-a-folder "" gfx.ini 1 "gfx.ini: settings file refused: cannot read"

run_case past-range gfx_number_past_range.ini gfx.ini 0 \
    "gfx.ini: [graphics] scanlines = 99999999999 is out of -2147483648..2147483647; 2147483647 taken"
DAMAGE="printf '[graphics]\\nscale = abc\\n' > gfx.ini" run_case not-a-number "" gfx.ini 0 \
    "gfx.ini: [graphics] scale = abc is not a number; 2 taken"

run_case no-startup-line game_no_startup_line.ini gamedata/game.ini 1 \
    "gamedata/game.ini: no [startup] section; the game reads startsong, startmap, id, title, codepage under a line [startup]"
run_case misspelt game_misspelt_key.ini gamedata/game.ini 1 \
    "gamedata/game.ini: [startup] has no key \"startmpa\"; its keys are startsong, startmap"
run_case gfx-misspelt gfx_misspelt_key.ini gfx.ini 0 \
    "gfx.ini: [graphics] has no key \"sclae\"; its keys are scanlines, fullscreen, scale"
run_case sound-misspelt soundsys_misspelt_key.ini soundsys.ini 0 \
    "soundsys.ini: [music] has no key \"disabel\"; its keys are max_voices, resampling_quality, buffer_size, channels, frequency, disable, music_volume, effect_volume"
run_case controls-misspelt controls_misspelt_key.ini controls.ini 0 \
    "controls.ini: [keys] has no key \"tlak\"; its keys are up, down, left, right, talk, menu, run"
# As editors write them: a byte-order mark and CRLF line ends; the section
# and keys in capitals, which the library finds as they are.
run_case byte-order-mark game_byte_order_mark.ini gamedata/game.ini 0 ""
run_case keys-in-capitals game_keys_in_capitals.ini gamedata/game.ini 0 ""
expect "keys in capitals" "$(jsonget "$tmp/keys-in-capitals.json" 'j["map"]["title"]')" "Walk"
run_case map-outside game_map_outside.ini gamedata/game.ini 1 \
    "gamedata/game.ini: start map \"../MAPS/WALK.VEK\" refused: name has a \".\" or \"..\" part"
run_case song-escape-codes game_song_escape_codes.ini gamedata/game.ini 0 \
    'gamedata/game.ini: start song "\x1b]0;owned\x07\x1b[2JTOWN.XM" refused: name holds a control character'
expect "the song refused, the map plays" "$(jsonget "$tmp/song-escape-codes.json" 'j["map"]["tilename"]')" "TOWN.PCX"

# A map, its pictures and its song in subfolders of their folders play.
DAMAGE='mkdir -p MAPS/sub GFX/sub MUSIC/sub && cp MUSIC/TOWN.XM MUSIC/sub/ && cp GFX/TOWN.PCX GFX/TOWNBG.PCX GFX/sub/ &&
    python3 -c "
import sys; d = bytearray(open(\"MAPS/WALK.VEK\", \"rb\").read())
for at, n in ((16, b\"sub/WALK.TXT\"), (32, b\"sub/TOWN.PCX\"), (48, b\"sub/TOWNBG.PCX\")): d[at:at + 16] = n.ljust(16, b\"\\0\")
open(\"MAPS/sub/WALK.VEK\", \"wb\").write(d)" && cp MAPS/WALK.TXT MAPS/sub/' \
    run_case subfolders game_names_in_subfolders.ini gamedata/game.ini 0 ""
expect "subfolder tile sheet" "$(jsonget "$tmp/subfolders.json" 'j["map"]["tilename"]')" "sub/TOWN.PCX"
echo "settings: ok"
