#!/bin/bash
# The real pad through the library's own Linux joystick driver, in a window
# under Xvfb: a preloaded shim (fixtures/gamepad/padshim.c) plays the
# joystick device with the axes of the common pads, and holding the d-pad
# right walks the player right on each; a trigger at rest walks nowhere; a
# pad at js1 that appears 3 s after the start is found and walks.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d)
makegame "$tmp/game"
printf '[music]\ndisable = 1\n' > "$tmp/game/soundsys.ini"
cc -shared -fPIC -O1 -o "$tmp/padshim.so" "$VEK_FIXTURES/gamepad/padshim.c" -ldl || fail "cannot build the shim"
# The sanitizers' runtime wants to come first among the libraries; the shim
# answers only the joystick device and passes every other call on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

startxvfb "$tmp"
cleanup() { kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT

# pad NAME TICKS WANT VARIABLES...: the game in a window for TICKS ticks with
# the shim's pad; WANT "walks" (right along row 5) or "stands" (on (5, 5)).
pad() {
    local name=$1 ticks=$2 want=$3; shift 3
    env "$@" LD_PRELOAD="$tmp/padshim.so" "$VEK" --window --ticks "$ticks" --state "$tmp/s.json" "$tmp/game" \
        > "$tmp/vek.log" 2>&1 || fail "$name: the game failed: $(cat "$tmp/vek.log")"
    local at
    at=$(jsonget "$tmp/s.json" '"%d %d" % (j["entities"][0]["xpos"], j["entities"][0]["ypos"])')
    case $want in
    walks) [ "${at#* }" = 5 ] && [ "${at% *}" -ge 8 ] || fail "$name: the player is on ($at), not walked right along row 5" ;;
    stands) expect "$name: where the player stands" "$at" "5 5" ;;
    esac
}

pad "two axes, the d-pad on 0 and 1" 80 walks PADAXES=2 PADHOLD=0=32767
pad "four axes, the d-pad on 2 and 3" 80 walks PADAXES=4 PADHOLD=2=32767
pad "six axes, the d-pad on 4 and 5" 80 walks PADAXES=6 PADHOLD=4=32767
pad "eight axes, triggers resting on 2 and 5, the d-pad on 6 and 7" 80 walks \
    PADAXES=8 PADREST=2=-32767,5=-32767 PADHOLD=6=32767
pad "six axes, a trigger resting on 5 (where the d-pad's up would be)" 80 stands PADAXES=6 PADREST=2=-32767,5=-32767
pad "a pad at js1, there 3 s after the start" 360 walks \
    PADDEVICE=/dev/input/js1 PADAFTER=3 PADAXES=8 PADHOLD=6=32767
echo "gamepad_device: ok"
