#!/bin/bash
# What a windowed start says about sound (under Xvfb): without a sound
# device one line that the game plays silent and none of ALSA's own; with
# sound turned off in soundsys.ini nothing, and the device is never opened
# (ALSA's file output, which writes its file when opened, writes none).
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
startxvfb "$tmp"
cleanup() { kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
mkdir "$tmp/home" "$tmp/none"
printf 'pcm.!default {\n type plug\n slave { pcm "out"; format S16_LE }\n}\npcm.out {\n type file\n file "%s"\n format "raw"\n slave.pcm "null"\n}\n' \
    "$tmp/sound.raw" > "$tmp/home/.asoundrc"

# said HOME: what the game says in 20 ticks with that home folder.
said() { HOME=$1 "$VEK" --window --ticks 20 "$tmp/game" 2>&1 || fail "the game failed"; }

expect "no device" "$(said "$tmp/none")" "vek: no sound device could be opened; the game plays silent"
expect "a device" "$(said "$tmp/home")" ""
[ -s "$tmp/sound.raw" ] || fail "the game played nothing into the file device"
rm "$tmp/sound.raw"
printf '[music]\ndisable = 1\n' > "$tmp/game/soundsys.ini"
expect "turned off, no device" "$(said "$tmp/none")" ""
expect "turned off, a device" "$(said "$tmp/home")" ""
[ ! -e "$tmp/sound.raw" ] || fail "sound turned off opened the device"
echo "sound_device: ok"
