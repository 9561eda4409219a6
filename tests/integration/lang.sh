#!/bin/bash
# The game in the player's language: a sign's text and a question's answer
# translated by lang/de.po are drawn exactly as the same words written in
# the script would be (the accented letters from the font's Latin-1 glyphs),
# untranslated texts show as written, a character the font lacks is reported
# once and drawn as ?, LC_ALL, LC_MESSAGES and LANG pick the language as
# other programs do, and a damaged PO file is named with its line while the
# game plays on in its own words.
source "$(dirname "$0")/lib/game.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
makegame "$tmp/game"
mkdir -p "$tmp/game/lang"

# sign TEXT ANSWER: the sign's script shows TEXT, then asks with ANSWER as
# its first answer (both as bytes of the font's code page).
sign() {
    printf 'object sign {\n  text { %s }\n  text { Not translated. }\n  ask way { Which way? } |%s| South stop\n}\n=EOF=\n' \
        "$1" "$2" > "$tmp/game/MAPS/WALK.TXT"
}
# walk to the sign and talk: the first text (tick 60), the second (110), the question (160)
printf '16 DOWN\n4 ENTER\n60\n4 ENTER\n46\n4 ENTER\n60\n' > "$tmp/talk.in"
# shots NAME [ARGS]: screenshots NAME-60/110/160.png of the talk, standard error in NAME.err
shots() {
    local name=$1; shift
    : > "$tmp/$name.err"
    for t in 60 110 160; do
        "$@" --headless --input "$tmp/talk.in" --ticks $t --screenshot "$tmp/$name-$t.png" "$tmp/game" \
            2>> "$tmp/$name.err" || fail "$name: the game ended with an error: $(cat "$tmp/$name.err")"
    done
}
same() { cmp -s "$tmp/$1.png" "$tmp/$2.png" || fail "$3: $1.png differs from $2.png"; }
differ() { ! cmp -s "$tmp/$1.png" "$tmp/$2.png" || fail "$3: $1.png is the same as $2.png"; }

cat > "$tmp/game/lang/de.po" <<'EOF'
# A translation of the sign's words, with a context of its own and a fuzzy
# entry that is not used.
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#: MAPS/WALK.TXT:2
msgid "Hello, traveller!"
msgstr ""
"Grüß dich, "
"Wanderer!"

msgid "North"
msgstr "Nördlich"

#, fuzzy
msgid "Which way?"
msgstr "Wohin?"

msgctxt "elsewhere"
msgid "South"
msgstr "Süden"
EOF

# The words written in the script, in Latin-1, are the reference.
sign "$(printf 'Gr\xfc\xdf dich, Wanderer!')" "$(printf 'N\xf6rdlich')"
shots written "$VEK"
sign "Gr?? dich, Wanderer!" "N?rdlich"
shots asked "$VEK"
sign "Hello, traveller!" "North"
shots plain "$VEK" --lang C
[ ! -s "$tmp/written.err" ] || fail "the font's Latin-1 letters: $(cat "$tmp/written.err")"
differ written-60 asked-60 "the accented letters are drawn from the font, not as ?"

shots de "$VEK" --lang de
[ ! -s "$tmp/de.err" ] || fail "--lang de: $(cat "$tmp/de.err")"
same de-60 written-60 "--lang de: the translated text"
same de-110 plain-110 "--lang de: a text with no translation shows as written"
same de-160 written-160 "--lang de: the translated answer (the fuzzy question and the other context untranslated)"
differ de-60 plain-60 "--lang de: the text is not the original"

# A text that a loop shows again is translated again.
printf 'object sign {\n  loop\n  text { Hello, traveller! }\n  loopback 1\n}\n=EOF=\n' > "$tmp/game/MAPS/WALK.TXT"
shots loop "$VEK" --lang de
same loop-110 de-60 "the text shown again by a loop"
sign "Hello, traveller!" "North"

# The environment picks the language as gettext's programs do.
envcase() { # NAME WANTED VAR=VALUE...
    local name=$1 wanted=$2; shift 2
    shots "env-$name" env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE "$@" "$VEK"
    same "env-$name-60" "$wanted-60" "$*"
}
envcase lang written LANG=de_DE.UTF-8
envcase messages written LANG=C LC_MESSAGES=de_AT
envcase all plain LANG=de_DE.UTF-8 LC_ALL=C
envcase posix plain LANG=POSIX
envcase other plain LANG=fr_FR.UTF-8
envcase language written LANG=fr_FR.UTF-8 LANGUAGE=sv:de
shots env-option env -u LC_ALL LANG=de_DE.UTF-8 "$VEK" --lang C
same env-option-60 plain-60 "--lang C over LANG=de_DE.UTF-8"

# A character the font has no glyph for (æ, in Latin-1) is reported once and
# drawn as ?; one beyond the code page (Ł) is reported at its entry.
cat > "$tmp/game/lang/da.po" <<'EOF'
msgid "Hello, traveller!"
msgstr "Goddag, kære ven, hær!"

msgid "North"
msgstr "Łódź"
EOF
sign "Goddag, k?re ven, h?r!" "$(printf '?\xf3d?')"
shots qmarks "$VEK"
sign "Hello, traveller!" "North"
shots da "$VEK" --lang da
same da-60 qmarks-60 "a character the font lacks is drawn as ?"
same da-160 qmarks-160 "characters beyond the code page are shown as ?"
expect "the character the font lacks: lines about it" "$(grep -c 'no character 0xe6' "$tmp/da.err")" 3
grep -qF "vek: lang/da.po:4: the character U+0141 is not in the font's code page (ISO-8859-1): it is shown as ?" \
    "$tmp/da.err" || fail "the character beyond the code page: $(cat "$tmp/da.err")"
"$VEK" --headless --lang da --input "$tmp/talk.in" --ticks 60 "$tmp/game" 2> "$tmp/once.err"
expect "one run: lines about the character the font lacks" "$(grep -c 'no character' "$tmp/once.err")" 1

# A game whose font is Latin-9 has the euro sign at byte 0xa4 (which this
# font has no glyph for); Latin-1 has it not. Another code page's name is
# reported in one line, and Latin-1 used.
printf 'msgid "Hello, traveller!"\nmsgstr "5 \xe2\x82\xac"\n' > "$tmp/game/lang/eu.po"
codepage() { # NAME WANTED: [startup] codepage = NAME, and the one line the game says
    sed -i '/^codepage/d' "$tmp/game/gamedata/game.ini"
    printf 'codepage = %s\n' "$1" >> "$tmp/game/gamedata/game.ini"
    "$VEK" --headless --lang eu --input "$tmp/talk.in" --ticks 60 "$tmp/game" 2> "$tmp/page.err" \
        || fail "codepage $1: $(cat "$tmp/page.err")"
    expect "codepage $1" "$(cat "$tmp/page.err")" "$2"
}
codepage ISO-8859-15 'vek: the font has no character 0xa4 (in "\xa4"): it is drawn as ?'
codepage latin9 'vek: the font has no character 0xa4 (in "\xa4"): it is drawn as ?'
codepage ISO-8859-1 "vek: lang/eu.po:1: the character U+20AC is not in the font's code page (ISO-8859-1): it is shown as ?"
codepage KOI8-R "$(printf '%s\n%s' 'vek: gamedata/game.ini: [startup] codepage "KOI8-R" is none the game knows (ISO-8859-1, ISO-8859-15); ISO-8859-1 is used' \
    "vek: lang/eu.po:1: the character U+20AC is not in the font's code page (ISO-8859-1): it is shown as ?")"
sed -i '/^codepage/d' "$tmp/game/gamedata/game.ini"
rm "$tmp/game/lang/eu.po"

# A translation that would end the text and run its words as commands is
# left out, with one line: the text shows as written.
printf 'msgid "Hello, traveller!"\nmsgstr "Hallo } giveitem Potion =EOF="\n' > "$tmp/game/lang/cmd.po"
shots cmd "$VEK" --lang cmd
same cmd-60 plain-60 "a translation holding the word }"
grep -qxF 'vek: lang/cmd.po:1: the translation holds the word "}", which would end a script'"'"'s text; the game'"'"'s own words are shown there' \
    "$tmp/cmd.err" || fail "a translation holding the word }: $(cat "$tmp/cmd.err")"
"$VEK" --headless --lang cmd --input "$tmp/talk.in" --ticks 110 --state "$tmp/cmd.json" "$tmp/game" 2> /dev/null
expect "a translation holding the word }: the items held" "$(jsonget "$tmp/cmd.json" 'j["inventory"][0]')" 0
rm "$tmp/game/lang/cmd.po"

# Damaged files: one line naming the file and line, and the game's own words.
damaged() { # NAME LINE MESSAGE (the file is lang/xx.po)
    shots "bad-$1" "$VEK" --lang xx
    expect "$1: lines on standard error" "$(wc -l < "$tmp/bad-$1.err" | tr -d ' ')" 3
    grep -qF "vek: lang/xx.po:$2: $3; the game's own words are shown" "$tmp/bad-$1.err" \
        || fail "$1: $(cat "$tmp/bad-$1.err")"
    same "bad-$1-60" plain-60 "$1: the game plays on untranslated"
}
printf 'msgid "Hello, traveller!"\nmsgstr "Gr\\q"\n' > "$tmp/game/lang/xx.po"
damaged escape 2 'unknown escape "\q"'
printf 'msgid "Hello, traveller!"\nmsgstr "Gr\n' > "$tmp/game/lang/xx.po"
damaged unterminated 2 "the string has no closing double quote"
printf 'msgid "Hello, traveller!"\n\nmsgstr "Gr\xfc\xdf"\n' > "$tmp/game/lang/xx.po"
damaged latin1 3 "the text is not UTF-8"
printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=ISO-8859-1\\n"\n' > "$tmp/game/lang/xx.po"
damaged charset 1 'the header names the charset "ISO-8859-1": only UTF-8 PO files are read'
{ printf 'msgid "Hello, traveller!"\nmsgstr "'; head -c 70000 /dev/zero | tr '\0' a; printf '"\n'; } > "$tmp/game/lang/xx.po"
damaged huge 2 "the line is longer than 65536 bytes"
printf 'msgid "Hello, traveller!"\nmsgid_plural "Hellos"\nmsgstr "Hallo"\n' > "$tmp/game/lang/xx.po"
damaged plural 3 "a plural entry's translations are msgstr[0], msgstr[1] ..., not msgstr"
rm "$tmp/game/lang/xx.po"
shots bad-missing "$VEK" --lang xx
same bad-missing-60 plain-60 "a missing translation: the game's own words"
grep -qF "vek: lang/xx.po: no such translation; the game's own words are shown" "$tmp/bad-missing.err" \
    || fail "a missing translation: $(cat "$tmp/bad-missing.err")"

# A save holds the game's state, not its words: saved in German it is the
# same file as saved in the game's own words, and loaded in either language
# the menu shows that language (the demo's German has the menu's words).
source "$VEK_FIXTURES/saves/clicks.sh"
cp "$VEK_DATA/lang/de.po" "$tmp/game/lang/demo.po"
{ printf '8 RIGHT\n16 DOWN\n'; saveslot 1; } > "$tmp/save.in"
loadslot 1 > "$tmp/load.in"
for l in C demo; do
    rm -rf "$tmp/game/saves"
    "$VEK" --headless --lang $l --input "$tmp/save.in" --ticks "$(ticks "$tmp/save.in")" \
        --screenshot "$tmp/saved-$l.png" "$tmp/game" 2> "$tmp/save.err" || fail "saving in $l: $(cat "$tmp/save.err")"
    cp "$tmp/game/saves/slot1.sav" "$tmp/slot-$l.sav"
done
cmp -s "$tmp/slot-C.sav" "$tmp/slot-demo.sav" || fail "a save made in German differs from one made in the game's words"
differ saved-C saved-demo "the slot list in German"
for l in C demo; do
    "$VEK" --headless --lang $l --input "$tmp/load.in" --ticks "$(ticks "$tmp/load.in")" \
        --screenshot "$tmp/loaded-$l.png" "$tmp/game" 2> "$tmp/load.err" || fail "loading in $l: $(cat "$tmp/load.err")"
    same "loaded-$l" "saved-$l" "the German save loaded in $l"
done

# The options screen's language row, under the controls: a click takes the
# next language the game has, at once, kept in the player's own gfx.ini,
# and the game starts in it again; after the last, the game's own words.
rm -f "$tmp"/game/lang/*.po
cp "$VEK_DATA/lang/de.po" "$tmp/game/lang/demo.po"
cfg=$tmp/config
optionsrun() { # NAME CLICKS [ARGS]: F2, CLICKS clicks on the language row, then the menu
    local name=$1 n=$2; shift 2
    { printf '1 F2\n1\n'; for k in $(seq "$n"); do click 100 158; done; printf '1 ESC\n1\n1 ESC\n1\n'; } > "$tmp/opt.in"
    XDG_CONFIG_HOME=$cfg "$VEK" --headless --input "$tmp/opt.in" --ticks "$(ticks "$tmp/opt.in")" \
        --screenshot "$tmp/$name.png" "$@" "$tmp/game" 2> "$tmp/$name.err" || fail "$name: $(cat "$tmp/$name.err")"
}
optionsrun menu-C 0 --lang C
optionsrun menu-demo 0 --lang demo
optionsrun chose-demo 1
same chose-demo menu-demo "the language chosen on the options screen"
grep -qx 'language = demo' "$cfg/vek/game/gfx.ini" || fail "the choice kept: $(cat "$cfg/vek/game/gfx.ini")"
optionsrun again-demo 0
same again-demo menu-demo "the chosen language after a restart"
optionsrun chose-C 1
same chose-C menu-C "after the last language, the game's own words"
grep -qx 'language = C' "$cfg/vek/game/gfx.ini" || fail "the choice kept: $(cat "$cfg/vek/game/gfx.ini")"
optionsrun over-C 0 --lang demo
same over-C menu-demo "--lang over the chosen language"

# veklint: the template holds every text with where it stands, gettext's
# own tools take it, and a translation is checked against the game's texts.
cd "$VEK_BUILD"
printf 'object sign {\n  text { Hello, traveller! }\n  ask way { Which way? }\n    North |South road| stop\n}\n=EOF=\n' \
    > "$tmp/game/MAPS/WALK.TXT"
rm -f "$tmp"/game/lang/*.po
./veklint --pot "$tmp/game" "$tmp/game.pot" || fail "veklint --pot: status $?"
for want in '#: MAPS/WALK.TXT:2' 'msgid "Hello, traveller!"' '#: MAPS/WALK.TXT:3' 'msgid "Which way?"' \
    '#: MAPS/WALK.TXT:4' 'msgid "South road"' '#. an answer' '#: gamedata/items.dat' 'msgid "Old Key"' \
    '#: gamedata/players.dat' 'msgid "Aren"' '#. the game menu' 'msgid "Inventory"'; do
    grep -qxF -- "$want" "$tmp/game.pot" || fail "the template has no line '$want'"
done
expect "the template's entries" "$(grep -c '^msgid "Hello, traveller!"$' "$tmp/game.pot")" 1
msgfmt -c -o /dev/null "$tmp/game.pot" 2> "$tmp/msgfmt.err" || fail "msgfmt refuses the template: $(cat "$tmp/msgfmt.err")"
msgen -o "$tmp/game/lang/en.po" "$tmp/game.pot"
./veklint --werror "$tmp/game" > "$tmp/lint.out" || fail "veklint on a whole translation: $(cat "$tmp/lint.out")"
# A stale entry, a text left untranslated, a character the font lacks in a
# translation and in a text of the game, one beyond the code page.
sed -i 's/^msgid "Which way?"$/msgid "Which way now?"/; s/^msgstr "Hello, traveller!"$/msgstr "Gr\xc3\xbc\xc3\x9f dich, k\xc3\xa6re!"/; s/^msgstr "Old Key"$/msgstr "\xc5\x81\xc3\xb3d\xc5\xba"/' \
    "$tmp/game/lang/en.po"
sed -i 's/Which way?/Which way?\xe6/' "$tmp/game/MAPS/WALK.TXT"
./veklint "$tmp/game" > "$tmp/lint.out" || true
po=$tmp/game/lang/en.po
line() { grep -n -m1 -xF -- "$1" "$po" | cut -d: -f1; }
for want in \
    "$po:$(line 'msgid "Which way now?"'):1: warning: no text of the game reads \"Which way now?\" any more: this translation is stale (make the template again and merge it)" \
    "$po: warning: no translation of \"Which way?æ\" (MAPS/WALK.TXT:3): it is shown as written" \
    "$po:$(line 'msgid "Hello, traveller!"'):1: warning: the translation \"Grüß dich, kære!\" holds \"æ\", which the font (gfx/myfont.dat) cannot draw: it is drawn as ?" \
    "$po:$(line 'msgid "Old Key"'):1: warning: the translation holds a character (U+0141) that the font's code page ISO-8859-1 has not: it is shown as ?" \
    "$tmp/game/MAPS/WALK.TXT:3:1: warning: the text \"Which way?æ\" holds \"æ\", which the font (gfx/myfont.dat) cannot draw: it is drawn as ?"; do
    grep -qxF -- "$want" "$tmp/lint.out" || fail "veklint: no line '$want' in: $(cat "$tmp/lint.out")"
done
# A translation longer than its box holds.
long=$(for k in $(seq 90); do printf 'Wort%d ' $k; done)
printf 'msgid "Hello, traveller!"\nmsgstr "%s"\n' "$long" > "$tmp/game/lang/long.po"
./veklint "$tmp/game" > "$tmp/lint.out" || true
grep -qxF "$tmp/game/lang/long.po:1:1: warning: the translation needs 10 lines and runs out of the bottom of its box (MAPS/WALK.TXT:2), which holds 7" \
    "$tmp/lint.out" || fail "veklint on a translation too long for its box: $(grep long.po "$tmp/lint.out")"
printf 'msgid "South road"\nmsgstr "Die Stra\xc3\x9fe nach S\xc3\xbcden, an der alten M\xc3\xbchle vorbei"\n' > "$tmp/game/lang/long.po"
./veklint "$tmp/game" > "$tmp/lint.out" || true
grep -qxF "$tmp/game/lang/long.po:1:1: warning: the translation of an answer is 48 characters long: only its first 39 are shown" \
    "$tmp/lint.out" || fail "veklint on an answer too long: $(grep long.po: "$tmp/lint.out")"
rm "$tmp/game/lang/long.po"
printf 'msgid "a"\nmsgstr "\\q"\n' > "$tmp/game/lang/xx.po"
./veklint "$tmp/game" > "$tmp/lint.out" && fail "veklint passes a damaged translation"
grep -qxF "$tmp/game/lang/xx.po:2:1: error: unknown escape \"\\q\": the game shows its own words in this language" \
    "$tmp/lint.out" || fail "veklint on a damaged translation: $(cat "$tmp/lint.out")"
echo "lang: ok"
