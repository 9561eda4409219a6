#!/bin/bash
# vekmusic --render and --measure take every format the game plays (XM, MOD,
# S3M, IT), told by content as the game tells it, and refuse what the game
# refuses, with the game's reason: a small module of each format renders to
# sound (XM, the demo's own, is rendered by the other sound tests), and one
# the game cannot play is refused in one line.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
seeds="$(dirname "$0")/../../fuzz/seeds"
# A four-channel MOD: one pattern, one square-wave sample played at C-2 on
# the first row.
python3 - "$tmp/tiny.mod" <<'PY'
import struct, sys
head = b"tiny".ljust(20, b"\0")
head += b"square".ljust(22, b"\0") + struct.pack(">HBBHH", 32, 0, 64, 0, 32)
head += (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * 30
head += bytes((1, 127)) + bytes(128) + b"M.K."
pattern = bytearray(64 * 4 * 4)
pattern[0:4] = bytes((0x01, 0xac, 0x10, 0x00))  # sample 1, period 428
sample = bytes([100] * 32 + [156] * 32)
open(sys.argv[1], "wb").write(head + bytes(pattern) + sample)
PY
cp "$VEK_DATA/MUSIC/TOWN.XM" "$tmp/town.xm"
for song in "$tmp/tiny.mod" "$seeds/tiny.s3m" "$seeds/tiny.it"; do
    out=$("$VEK_BUILD/vekmusic" --render "$song" "$tmp/out.wav" 2>&1) || fail "$song: --render failed: $out"
    rms=$(sed -n 's/.* rms=\([0-9.]*\) .*/\1/p' <<< "$out")
    python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.001 else 1)" "${rms:-0}" ||
        fail "$song: rendered silence: $out"
    out=$("$VEK_BUILD/vekmusic" --measure "$tmp/out.wav" "$song" 2>&1) || fail "$song: --measure failed: $out"
    grep -q "colour=" <<< "$out" || fail "$song: --measure did not compare: $out"
done
# What the game refuses, refused with the game's reason and status 1.
python3 - "$tmp/town.xm" "$tmp/bpm0.xm" <<'PY'
import sys
d = bytearray(open(sys.argv[1], "rb").read())
d[78:80] = b"\0\1"  # 256: DUMB takes the low byte, 0
open(sys.argv[2], "wb").write(d)
PY
set +e
out=$("$VEK_BUILD/vekmusic" --render "$tmp/bpm0.xm" 2>&1); status=$?
set -e
expect "--render of a song the game refuses: status" "$status" "1"
expect "--render of a song the game refuses" "$out" \
    "$tmp/bpm0.xm: cannot load the song: XM module refused: a BPM of 256, whose low byte DUMB takes: 0, which it cannot play, at byte 78"
echo "vekmusic_render: ok"
