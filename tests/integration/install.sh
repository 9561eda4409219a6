#!/bin/bash
# Installed like a program: cmake --install into a scratch prefix puts the
# program, the tools, the demo's built files (not its sources, which lie
# beside it for veknew new), the docs, the man pages and the menu entry
# with its icon in place. The installed
# vek, started from another folder without a game folder, plays the
# installed demo; as a player who cannot write there it saves into the XDG
# data folder, says so once, and loads from there, as veksave --slot finds;
# its own controls.ini in the XDG settings folder rebinds a key; and two
# installed games whose folders share a name but not an id keep their saves
# apart.
source "$(dirname "$0")/lib/game.sh"
source "$VEK_FIXTURES/saves/clicks.sh"
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
prefix=$tmp/prefix
cmake --install "$VEK_BUILD" --prefix "$prefix" > "$tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$tmp/install.log")"
demo=$prefix/share/vek/demo

# What is there, and what is not.
for tool in vek tmx2vek vekart vekdata veklint vekmusic veksave veksfx; do
    [ -x "$prefix/bin/$tool" ] || fail "bin/$tool is not installed"
done
for f in gfx.ini soundsys.ini gamedata/game.ini gamedata/items.dat gamedata/players.dat MAPS/TOWN.VEK \
    MAPS/TOWN.TXT gfx/sprites.pcx gfx/myfont.dat GFX/TOWN.PCX sfx/select.wav MUSIC/TOWN.XM lang/de.po; do
    [ -s "$demo/$f" ] || fail "the installed demo has no $f"
done
sources=$(cd "$demo" && find . \( -name '*.txt' -o -name '*.tmx' -o -name '*.tsx' -o -name '*.score' \
    -o -name '*.sfx' -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.png' -o -name saves \) | sort)
expect "sources in the installed demo" "$sources" ""
# Beside it, the demo's sources: the installed veknew new starts a game from
# them (from a folder that holds no game, far from the build), and it plays.
for f in art/font.txt art/palette.txt art/town.txt tiled/collision.tsx sound/effects.sfx sound/town.score \
    gamedata/players.txt gfx.ini; do
    [ -s "$prefix/share/vek/demo-sources/$f" ] || fail "the installed demo's sources have no $f"
done
mkdir "$tmp/author"
(cd "$tmp/author" && "$prefix/bin/veknew" new started > "$tmp/new.log" 2>&1) ||
    fail "the installed veknew new failed: $(cat "$tmp/new.log")"
"$prefix/bin/vek" --headless --ticks 20 "$tmp/author/started" > "$tmp/new.log" 2>&1 ||
    fail "the game the installed veknew started does not play: $(cat "$tmp/new.log")"
for doc in README.md LICENSE saves.md controls.ini; do
    [ -s "$prefix/share/doc/vek/$doc" ] || fail "share/doc/vek/$doc is not installed"
done

# The man pages: vek's lists every option of vek --help; each tool's holds
# its --help.
page=$prefix/share/man/man6/vek.6
[ -s "$page" ] || fail "share/man/man6/vek.6 is not installed"
for opt in $("$prefix/bin/vek" --help | grep -o -- '--[a-z]*' | sort -u); do
    grep -qF -- "${opt//-/\\-}" "$page" || fail "vek.6 does not describe $opt"
done
for tool in tmx2vek vekart vekdata veklint vekmusic veksave veksfx; do
    tpage=$prefix/share/man/man1/$tool.1
    [ -s "$tpage" ] || fail "share/man/man1/$tool.1 is not installed"
    first=$("$prefix/bin/$tool" --help 2>&1 | head -1 | sed 's/-/\\-/g')
    grep -qF -- "$first" "$tpage" || fail "$tool.1 does not hold its --help: '$first'"
done
if command -v man > /dev/null; then
    man -l "$page" 2>&1 | grep -q "saves" || fail "man cannot show vek.6"
fi

# The menu entry: the installed program by its name (as the desktop finds
# every installed game on its PATH) and an icon of the size it is under; it
# and the software centres' description are in the install manifest, as
# every installed file is.
entry=$prefix/share/applications/vek.desktop
[ -x "$prefix/bin/$(sed -n 's/^Exec=//p' "$entry")" ] || fail "the menu entry's program is not in bin/: $(grep ^Exec= "$entry")"
metainfo=$prefix/share/metainfo/io.github.vek_engine.vek.metainfo.xml
appstreamcli validate --no-net "$metainfo" > "$tmp/appstream.log" 2>&1 ||
    fail "the AppStream description does not validate: $(cat "$tmp/appstream.log")"
for f in "$entry" "$metainfo"; do
    grep -qxF "$f" "$VEK_BUILD/install_manifest.txt" || fail "$f is not in install_manifest.txt"
done
expect "the menu entry's icon" "$(sed -n 's/^Icon=//p' "$entry")" "vek"
expect "the menu entry's window class" "$(sed -n 's/^StartupWMClass=//p' "$entry")" "vek"
grep -q '^Categories=.*Game;' "$entry" || fail "the menu entry is not among the games"
expect "the icon" "$(pngsize "$prefix/share/icons/hicolor/48x48/apps/vek.png")" "48x48"

# The player: as root, an ordinary user, since the superuser may write
# into any folder, whatever its mode.
player() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" \
            XDG_CONFIG_HOME="$tmp/config" "$@"
    else
        env HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" XDG_CONFIG_HOME="$tmp/config" "$@"
    fi
}
mkdir -p "$tmp/elsewhere" "$tmp/xdg" "$tmp/home" "$tmp/config"
chmod 777 "$tmp/elsewhere" "$tmp/xdg" "$tmp/home" "$tmp/config"
chmod -R a-w "$demo"
if player sh -c 'touch "$1/probe"' sh "$demo" 2> /dev/null; then
    fail "the player can still write into the installed demo: the test would mean nothing"
fi

{ printf '8 RIGHT\n8 DOWN\n'; saveslot 1; } > "$tmp/save.in"
loadslot 1 > "$tmp/load.in"
cd "$tmp/elsewhere"
player "$prefix/bin/vek" --headless --input "$tmp/save.in" --ticks "$(ticks "$tmp/save.in")" \
    --state "$tmp/elsewhere/saved.json" > "$tmp/elsewhere/log" 2>&1 ||
    fail "the installed demo did not play: $(cat "$tmp/elsewhere/log")"
saves=$tmp/xdg/vek/demo/saves
[ -s "$saves/slot1.sav" ] || fail "no $saves/slot1.sav; the game said: $(cat "$tmp/elsewhere/log")"
said=$(grep -c "saved games are kept in $saves" "$tmp/elsewhere/log" || true)
expect "lines saying where the saves go" "$said" "1"
grep -q "^vek: $demo: the game folder cannot be written" "$tmp/elsewhere/log" ||
    fail "the line does not name the installed game folder: $(cat "$tmp/elsewhere/log")"
expect "the menu's note after saving" "$(jsonget saved.json 'j["menu"]["note"]')" ""
[ ! -e "$demo/saves" ] || fail "the game wrote into the installed demo"

player "$prefix/bin/vek" --headless --input "$tmp/load.in" --ticks "$(ticks "$tmp/load.in")" \
    --state "$tmp/elsewhere/loaded.json" > "$tmp/elsewhere/log" 2>&1 ||
    fail "the loading run failed: $(cat "$tmp/elsewhere/log")"
where='[j["entities"][0][k] for k in ("xpos", "ypos", "facing")] + [j["map"]["title"]]'
expect "the player after loading" "$(jsonget loaded.json "$where")" "$(jsonget saved.json "$where")"
expect "the menu's note after loading" "$(jsonget loaded.json 'j["menu"]["note"]')" ""

player "$prefix/bin/veksave" --check --game "$demo" --slot 1 > "$tmp/elsewhere/check" 2>&1 ||
    fail "veksave --slot 1 did not find the save: $(cat "$tmp/elsewhere/check")"
grep -q "^$saves/slot1.sav: a whole, loadable save" "$tmp/elsewhere/check" ||
    fail "veksave --slot 1 read another file: $(cat "$tmp/elsewhere/check")"

# The player's own controls.ini, in the settings folder the demo's id
# names, over the installed one: J walks right, the arrow keys still walk up.
mkdir -p "$tmp/config/vek/demo"
printf '[keys]\nright = J\n' > "$tmp/config/vek/demo/controls.ini"
chmod -R a+rX "$tmp/config"
printf '20 J\n20 UP\n' > "$tmp/rebound.in"
player "$prefix/bin/vek" --headless --input "$tmp/rebound.in" --ticks 60 --state "$tmp/elsewhere/rebound.json" \
    > "$tmp/elsewhere/log" 2>&1 || fail "the rebound run failed: $(cat "$tmp/elsewhere/log")"
player "$prefix/bin/vek" --headless --ticks 60 --state "$tmp/elsewhere/still.json" > /dev/null 2>&1 ||
    fail "the still run failed"
cell='[j["entities"][0][k] for k in ("xpos", "ypos")]'
still=$(jsonget "$tmp/elsewhere/still.json" "$cell")
read -r x0 y0 <<< "$(jsonget "$tmp/elsewhere/still.json" '"%d %d" % (j["entities"][0]["xpos"], j["entities"][0]["ypos"])')"
read -r x1 y1 <<< "$(jsonget "$tmp/elsewhere/rebound.json" '"%d %d" % (j["entities"][0]["xpos"], j["entities"][0]["ypos"])')"
[ "$x1" -gt "$x0" ] || fail "J (the player's right) did not walk right: from $still to $x1 $y1; $(cat "$tmp/elsewhere/log")"
[ "$y1" -lt "$y0" ] || fail "UP (kept from the game's own keys) did not walk up: from $still to $x1 $y1"
rm -rf "$tmp/config/vek"

# Two installed games whose folders are both called quest, with ids of their
# own: each keeps its slot 1 in its own folder of the XDG data folder.
for g in a b; do
    mkdir -p "$tmp/$g"
    cp -r "$demo" "$tmp/$g/quest"
    chmod -R u+w "$tmp/$g/quest"
    sed -i "s/^id=demo\$/id=quest-$g/" "$tmp/$g/quest/gamedata/game.ini"
    grep -q "^id=quest-$g\$" "$tmp/$g/quest/gamedata/game.ini" || fail "the demo's game.ini holds no id=demo"
    chmod -R a-w "$tmp/$g/quest"
done
{ printf '8 RIGHT\n'; saveslot 1; } > "$tmp/save-a.in"
{ printf '8 DOWN\n'; saveslot 1; } > "$tmp/save-b.in"
for g in a b; do
    player "$prefix/bin/vek" --headless --input "$tmp/save-$g.in" --ticks "$(ticks "$tmp/save-$g.in")" \
        --state "$tmp/elsewhere/saved-$g.json" "$tmp/$g/quest" > "$tmp/elsewhere/log" 2>&1 ||
        fail "game $g did not play: $(cat "$tmp/elsewhere/log")"
    [ -s "$tmp/xdg/vek/quest-$g/saves/slot1.sav" ] || fail "game $g saved elsewhere: $(cat "$tmp/elsewhere/log")"
done
for g in a b; do
    player "$prefix/bin/vek" --headless --input "$tmp/load.in" --ticks "$(ticks "$tmp/load.in")" \
        --state "$tmp/elsewhere/loaded-$g.json" "$tmp/$g/quest" > "$tmp/elsewhere/log" 2>&1 ||
        fail "game $g did not load: $(cat "$tmp/elsewhere/log")"
    expect "game $g's slot 1" "$(jsonget "$tmp/elsewhere/loaded-$g.json" "$where")" \
        "$(jsonget "$tmp/elsewhere/saved-$g.json" "$where")"
done
[ "$(jsonget "$tmp/elsewhere/saved-a.json" "$where")" != "$(jsonget "$tmp/elsewhere/saved-b.json" "$where")" ] ||
    fail "the two games saved the same place: the test would mean nothing"

# A copy the player can write keeps its saves inside, as the build's does.
rm -rf "$tmp/xdg/vek"
cp -r "$demo" "$tmp/elsewhere/mygame"
chmod -R u+w "$tmp/elsewhere/mygame"
chmod 777 "$tmp/elsewhere/mygame"
player "$prefix/bin/vek" --headless --input "$tmp/save.in" --ticks "$(ticks "$tmp/save.in")" mygame \
    > "$tmp/elsewhere/log" 2>&1 || fail "the copied demo did not play: $(cat "$tmp/elsewhere/log")"
[ -s mygame/saves/slot1.sav ] || fail "the writable copy did not save into its saves/"
expect "what the writable copy said" "$(cat "$tmp/elsewhere/log")" ""
[ ! -e "$tmp/xdg/vek" ] || fail "the writable copy saved into the XDG folder"
echo "install: ok"
