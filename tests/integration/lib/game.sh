# Shared by the integration tests: a scratch copy of the demo game with a
# small walking field as its start map, and the checks the tests use.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# makegame DIR: the demo game in DIR, starting on MAPS/WALK.VEK, an open field
# of 40x30 cells walled at its border (ground tile 1, a sand patch of trail
# tiles at columns 12-14 of row 5), with the player at (5, 5) and a sign at
# (5, 8).
makegame() {
    local dir=$1
    cp -r "$VEK_DATA/." "$dir"
    rm -rf "$dir/saves"
    python3 - "$dir/MAPS/WALK.VEK" <<'PY'
import struct, sys
W = 128
def name(s): return s.encode().ljust(16, b"\0")
ground = bytearray([1] * W * W)
upper = bytearray(W * W)
coll = bytearray(W * W)
for y in range(W):
    for x in range(W):
        if x < 1 or x > 40 or y < 1 or y > 30:
            coll[y * W + x] = 1
for x in (12, 13, 14):
    ground[5 * W + x] = 248
ents = [("player", 1, 5, 5, 0, 0, 1, 1, 0), ("sign", 3, 5, 8, 0, 0, 1, 1, 0)]
out = name("Walk") + name("WALK.TXT") + name("TOWN.PCX") + name("TOWNBG.PCX")
out += bytes(ground) + bytes(upper) + bytes(coll) + struct.pack("<i", len(ents))
for n, sprite, x, y, wander, touch, active, solid, facing in ents:
    out += name(n) + struct.pack("<hbbBBBBB", sprite, x, y, wander, touch, active, solid, facing)
open(sys.argv[1], "wb").write(out)
PY
    printf '=EOF=\n' > "$dir/MAPS/WALK.TXT"
    printf '[startup]\nstartsong = TOWN.XM\nstartmap = WALK.VEK\n' > "$dir/gamedata/game.ini"
    printf '[graphics]\nscanlines = 0\nfullscreen = 0\n' > "$dir/gfx.ini"
}

# jsonget FILE EXPR: a value from a state JSON file (EXPR in Python, on j).
jsonget() {
    python3 -c "import json,sys; j=json.load(open(sys.argv[1])); print($2)" "$1"
}

# expect NAME GOT WANTED
expect() {
    [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# pngsize FILE: WIDTHxHEIGHT of a PNG file, or "not a PNG".
pngsize() {
    python3 -c "
import struct, sys
b = open(sys.argv[1], 'rb').read(24)
print('%dx%d' % struct.unpack('>II', b[16:24]) if b[:8] == b'\\x89PNG\\r\\n\\x1a\\n' else 'not a PNG')" "$1"
}

# startxvfb DIR [WxHxDEPTH]: an Xvfb of its own (800x600x24 unless given) on
# a display it picks itself (so tests running side by side never collide);
# sets DISPLAY and xvfb (its pid).
startxvfb() {
    Xvfb -displayfd 3 -screen 0 "${2:-800x600x24}" -nolisten tcp 3> "$1/xvfb.display" > "$1/xvfb.log" 2>&1 &
    xvfb=$!
    for i in $(seq 100); do [ -s "$1/xvfb.display" ] && break; sleep 0.1; done
    [ -s "$1/xvfb.display" ] || fail "Xvfb did not start: $(cat "$1/xvfb.log")"
    export DISPLAY=":$(head -1 "$1/xvfb.display")"
}

# heardsong WAV GAMEDIR SONG: the recording WAV must hold the song SONG of
# GAMEDIR's MUSIC/: at least 5 s, loud, its energy where music is, its notes
# SONG's and clearly not those of the folder's other songs.
heardsong() {
    local wav=$1 dir=$2 song=$3 report sound seconds rms mid key o other
    # a number from "key=value" words in a line of vekmusic's report
    field() { sed -n "s/.* $1=\([-0-9.]*\).*/\1/p" <<< "$2"; }
    holds() { awk -v x="$1" "BEGIN { exit !(x $2) }"; }
    report=$("$VEK_BUILD/vekmusic" --measure "$wav" "$dir/MUSIC/$song") || fail "the recording cannot be read"
    sound=$(head -1 <<< "$report")
    seconds=$(field seconds "$sound")
    rms=$(field rms "$sound")
    mid=$(field mid "$sound")
    key=$(field key "$(tail -1 <<< "$report")")
    echo "recorded: $sound"
    echo "like $song: $(tail -1 <<< "$report" | sed 's/.*: colour/colour/')"
    holds "$seconds" ">= 5" || fail "only $seconds s were recorded"
    holds "$rms" "> 0.01" || fail "the recording is silent (rms $rms)"
    holds "$mid" "> 0.8" || fail "only a share of $mid of the recording lies in 60 Hz - 5 kHz"
    holds "$key" "> 0.95" || fail "the recording's notes are not $song's (likeness $key)"
    for other in "$dir"/MUSIC/*.XM; do
        [ "$(basename "$other")" = "$song" ] && continue
        o=$(field key "$("$VEK_BUILD/vekmusic" --measure "$wav" "$other" | tail -1)")
        echo "like $(basename "$other"): key=$o"
        holds "$(awk -v a="$key" -v b="$o" 'BEGIN { print a - b }')" "> 0.05" \
            || fail "the recording sounds as much like $(basename "$other") ($o) as like $song ($key)"
    done
}

# startpulse DIR: a PulseAudio sound server of its own (nothing but a null
# sink "out", which plays in real time, and a socket in DIR), with no
# settings of the machine's; sets HOME, XDG_RUNTIME_DIR and PULSE_SERVER for
# the programs started after, and pulse (its pid).
startpulse() {
    mkdir -p "$1/pulsehome" "$1/pulserun"
    export HOME=$1/pulsehome XDG_RUNTIME_DIR=$1/pulserun PULSE_SERVER=unix:$1/pulse.sock
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        -L "module-null-sink sink_name=out rate=44100" \
        -L "module-native-protocol-unix socket=$1/pulse.sock auth-anonymous=1" > "$1/pulse.log" 2>&1 &
    pulse=$!
    for i in $(seq 100); do [ -S "$1/pulse.sock" ] && break; sleep 0.1; done
    [ -S "$1/pulse.sock" ] || fail "the sound server did not start: $(cat "$1/pulse.log")"
}

# coreshare PID: the CPU time of process PID between 3 s and 13 s from now,
# as a percentage of one core over those 10 s.
coreshare() {
    python3 - "$1" <<'PY'
import os, sys, time
pid = sys.argv[1]
def cpu():
    f = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")
time.sleep(3)
c0, t0 = cpu(), time.monotonic()
time.sleep(10)
c1, t1 = cpu(), time.monotonic()
print("%.2f" % (100 * (c1 - c0) / (t1 - t0)))
PY
}

# playsetup: what a test of the game playing into a sound server starts
# with: a scratch folder tmp with the game in tmp/game, an Xvfb and a
# PulseAudio of its own, and at exit the game (its pid in game, once set),
# the server and the X server ended and the folder removed.
playsetup() {
    tmp=$(mktemp -d)
    makegame "$tmp/game"
    trap 'for p in ${game:-} ${pulse:-} ${xvfb:-}; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$tmp"' EXIT
    startxvfb "$tmp"
    startpulse "$tmp"
}
