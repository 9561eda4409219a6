#!/bin/bash
# The options screen played by input scripts through the real program: it
# opens with its own key, changes the scale, the scanlines, a volume, the
# text speed, the way of running and a key, each at once; the player's files
# in the settings folder are written (keeping what they held) and the game
# folder is not; a new key walks at once and after a restart, Escape leaves
# a key as it was, and a settings folder that cannot be written costs one
# line while play goes on.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
makegame "$tmp/g"
g="$tmp/g"
mine="$tmp/config/vek/g" # the game has no id: its folder's name is it
mkdir -p "$mine"
printf '# my own\n[graphics]\nfullscreen = 0\n\n[mine]\nnote = kept\n' > "$mine/gfx.ini"
sums() { (cd "$g" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
sums > "$tmp/before"

# run NAME CONFIG SCRIPT: the game for as long as the script lasts; its
# state in $tmp/NAME.json, its last frame in $tmp/NAME.png, its messages in
# $tmp/NAME.err.
run() {
    local name=$1 config=$2
    printf '%s\n' "$3" > "$tmp/$name.input"
    local ticks
    ticks=$(awk '$1 ~ /^[0-9]+$/ { n += $1 } END { print n }' "$tmp/$name.input")
    XDG_CONFIG_HOME="$config" timeout 120 "$VEK" --headless --input "$tmp/$name.input" --ticks "$ticks" \
        --state "$tmp/$name.json" --screenshot "$tmp/$name.png" "$g" 2> "$tmp/$name.err" ||
        fail "$name: exit status $?: $(cat "$tmp/$name.err")"
}
state() { jsonget "$tmp/$1.json" "$2"; }

# Down the rows: the screen mode, the scale, the scanlines, music, effects,
# text, running, then each control's key and (but the directions) button.
run change "$tmp/config" "5
1 F2
1
1 DOWN
1
1 ENTER
1
1 DOWN
1
1 ENTER
1
1 ENTER
1
1 DOWN
1
1 ENTER
1
1 ENTER
1
1 DOWN
1
1 DOWN
1
1 ENTER
1
1 DOWN
1
1 ENTER
1
1 DOWN
1
1 ENTER
2
1 W
1
1 DOWN
1
1 ENTER
2
1 ESC
1
1 ESC
2
16 W"
[ ! -s "$tmp/change.err" ] || fail "change: messages: $(cat "$tmp/change.err")"
expect "the scale at once" "$(pngsize "$tmp/change.png")" "960x720"
expect "the settings at once" "$(state change 'j["settings"]["scale"], j["settings"]["scanlines"], j["settings"]["music_volume"], j["settings"]["effect_volume"], j["settings"]["textspeed"], j["settings"]["run"]')" \
    "3 2 10 100 fast toggle"
expect "up is W alone" "$(state change 'j["settings"]["keys"]["up"]')" "W"
expect "Escape kept down's key" "$(state change 'j["settings"]["keys"]["down"]')" "DOWN"
expect "the menu is closed" "$(state change 'j["paused"]')" "0"
expect "W walked up at once" "$(state change 'j["entities"][0]["ypos"] < 5')" "True"

want_gfx='# my own
[graphics]
fullscreen = 0
scale = 3
scanlines = 2
textspeed = fast

[mine]
note = kept'
expect "the player's gfx.ini, its own lines kept" "$(cat "$mine/gfx.ini")" "$want_gfx"
expect "the player's soundsys.ini" "$(cat "$mine/soundsys.ini")" "[music]
music_volume = 10"
expect "the player's controls.ini" "$(cat "$mine/controls.ini")" "[walking]
run = toggle

[keys]
up = W"
sums > "$tmp/after"
cmp -s "$tmp/before" "$tmp/after" || fail "the game folder was written: $(diff "$tmp/before" "$tmp/after")"
[ -z "$(find "$g" -newer "$tmp/before")" ] || fail "new in the game folder: $(find "$g" -newer "$tmp/before")"

# After a restart the player's settings hold: W walks up, the arrow no more.
run again "$tmp/config" "2
16 W"
expect "W walks after a restart" "$(state again 'j["entities"][0]["ypos"] < 5, j["settings"]["scale"], j["settings"]["run"]')" \
    "True 3 toggle"
run arrow "$tmp/config" "2
16 UP"
expect "the old key walks no more" "$(state arrow 'j["entities"][0]["ypos"]')" "5"

# The gamepad's Start button opens it too, over the menu as well as from
# walking; Escape then leads back to where it was opened.
run pad "$tmp/config" "2
1 JOY_B8
2
1 ESC
2
1 ESC
2
1 F2
2"
expect "Start and back over the menu" "$(state pad 'j["paused"], j["menu"]["curscreen"]')" "4 12"

# A button by mouse and gamepad: a click on talk's button, then the pad's
# button 2, which was the menu's: the two change places.
run button "$tmp/config" "2
1 F2
1
mouse 280 119
1 MB1
2
1 JOY_B2
2"
expect "talk and menu swapped their buttons" "$(state button 'j["settings"]["gamepad"]["talk"], j["settings"]["gamepad"]["menu"]')" "2 1"
grep -qx "talk = 2" "$mine/controls.ini" && grep -qx "menu = 1" "$mine/controls.ini" ||
    fail "the buttons in controls.ini: $(cat "$mine/controls.ini")"

# A settings folder that cannot be made (not even by the superuser, in
# /proc): one line, however many changes, and the game plays on to its last
# tick with the change made.
run unwritable /proc/vek-no-such-folder "2
1 F2
1
1 DOWN
1
1 DOWN
1
1 ENTER
1
1 ENTER
1
1 ESC
2"
expect "one line" "$(wc -l < "$tmp/unwritable.err")" "1"
grep -q "the setting is not kept: cannot make the folder" "$tmp/unwritable.err" ||
    fail "unwritable: $(cat "$tmp/unwritable.err")"
expect "played on, the change made" "$(state unwritable 'j["tick"], j["settings"]["scanlines"], j["paused"]')" "15 2 0"
if [ "$(id -u)" != 0 ]; then
    mkdir -p "$tmp/ro/vek/g" && chmod 555 "$tmp/ro/vek/g"
    run readonly "$tmp/ro" "2
1 F2
1
1 DOWN
1
1 DOWN
1
1 ENTER
1
1 ENTER
2"
    expect "read-only: one line" "$(wc -l < "$tmp/readonly.err")" "1"
fi
echo "options: ok"
