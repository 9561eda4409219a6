#!/bin/bash
# Songs from elsewhere, in every format DUMB plays: a MOD, an S3M and an XM
# from Debian's game data packages (fetched here, never kept) play as the
# start song and through changemusic, told by their content whatever their
# names; the same songs cut short are refused with one line each.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"

# fetch PACKAGE: the package's files under $tmp/pkg
fetch() {
    mkdir -p "$tmp/debs" "$tmp/pkg"
    (cd "$tmp/debs" && apt-get download "$1" > "$tmp/apt.log" 2>&1) \
        || fail "cannot download the Debian package $1 with apt-get download: $(tail -1 "$tmp/apt.log")"
    dpkg -x "$tmp"/debs/"$1"_*.deb "$tmp/pkg"
}
fetch circuslinux-data
fetch gweled
fetch criticalmass-data
cp "$tmp"/pkg/usr/share/games/circuslinux/data/music/hiscore.mod "$tmp/game/MUSIC/CIRCUS.MOD"
cp "$tmp"/pkg/usr/share/sounds/gweled/autonom.s3m "$tmp/game/MUSIC/GWELED.S3M"
cp "$tmp"/pkg/usr/share/games/criticalmass/lg-criti.xm "$tmp/game/MUSIC/CRITICAL.XM"
cp "$tmp/game/MUSIC/GWELED.S3M" "$tmp/game/MUSIC/NAMED.XM"

# play START CHANGED: START as the start song, then the sign (two cells
# below the player) changes the music to CHANGED; no line on standard error.
play() {
    sed -i "s/^startsong = .*/startsong = $1/" "$tmp/game/gamedata/game.ini"
    printf 'object sign {\n  changemusic %s\n}\n=EOF=\n' "$2" > "$tmp/game/MAPS/WALK.TXT"
    "$VEK" --headless --ticks 2 --state "$tmp/start.json" "$tmp/game" 2> "$tmp/err" || fail "$1: $(cat "$tmp/err")"
    expect "$1: the start song" "$(jsonget "$tmp/start.json" 'j["songname"]')" "$1"
    printf '16 DOWN\n4 ENTER\n20\n' > "$tmp/talk.in"
    "$VEK" --headless --input "$tmp/talk.in" --ticks 40 --state "$tmp/s.json" "$tmp/game" 2>> "$tmp/err" \
        || fail "$1 then $2: $(cat "$tmp/err")"
    expect "$1 then $2: the song after changemusic" "$(jsonget "$tmp/s.json" 'j["songname"]')" "$2"
    [ ! -s "$tmp/err" ] || fail "$1 then $2: $(cat "$tmp/err")"
}
play CIRCUS.MOD GWELED.S3M
play GWELED.S3M CRITICAL.XM
play CRITICAL.XM NAMED.XM
play NAMED.XM CIRCUS.MOD

# Cut short, each is refused with one line naming the file and the format.
refused() {
    head -c "$2" "$tmp/game/MUSIC/$1" > "$tmp/game/MUSIC/CUT"
    sed -i "s/^startsong = .*/startsong = CUT/" "$tmp/game/gamedata/game.ini"
    "$VEK" --headless --ticks 2 "$tmp/game" 2> "$tmp/err" || fail "$1 cut to $2 bytes: $(cat "$tmp/err")"
    expect "$1 cut to $2 bytes: lines on standard error" "$(wc -l < "$tmp/err")" 1
    grep -qF "vek: MUSIC/CUT: cannot load the song: $3" "$tmp/err" || fail "$1 cut to $2 bytes: $(cat "$tmp/err")"
}
refused CIRCUS.MOD 20000 "DUMB refuses this MOD module"
refused GWELED.S3M 30000 "S3M module refused: sample data past the end of the file (30000 bytes), at byte 49216"
refused GWELED.S3M 50000 "S3M module refused: cut short in a sample's data at byte 49504"
refused CRITICAL.XM 1000000 "XM module refused: cut short in the sample data"
refused CIRCUS.MOD 1000 "not a song of a format the game plays"
echo "songs_debian: ok"
