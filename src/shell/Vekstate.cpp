// The state JSON: every field of the map, its entities, the party, the
// items, the inventory, the variables and the song playing, plus the global
// values of the tick.
#include "shell/Vekstate.h"
#include "gfx/Gfx.h"
#include "gui/menusys.h"
#include "gui/vekgui.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include <cstdio>
#include <cstring>
#include <fstream>

using nlohmann::json;

// Copies the running game's global objects into one nested JSON value and writes it out as text.
// Each record type has its own tojson overload, and the larger ones call the smaller: statejson
// gathers the globals, hands the map, its entities and the game variables to their overloads, and
// writestate dumps the result to a file. Fixed-size character fields pass through fieldtext, so a
// name that fills its whole field needs no NUL.
std::string fieldtext(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}
// Works only on a true array: on a pointer, sizeof would give the pointer's size and cut the text
// to that.
#define TEXT(f) fieldtext(f, sizeof f)

json tojson(const Mapent& e)
{
    // nlohmann::json makes a braced list an object only while every element is a pair that starts
    // with a string; otherwise it becomes an array.
    return {{"name", TEXT(e.name)}, {"sprite", e.sprite}, {"facing", e.facing}, {"xpos", e.xpos},
            {"ypos", e.ypos}, {"xoff", e.xoff}, {"yoff", e.yoff}, {"cantrigger", e.cantrigger},
            {"wander", e.wander}, {"touch", e.touch}, {"active", e.active}, {"solid", e.solid},
            {"step", e.step}, {"speed", e.speed}};
}

// A grid as 128 rows of two lowercase hex digits a cell.
static json gridjson(const unsigned char* grid)
{
    json rows = json::array();
    char row[MAPW * 2 + 1];
    for (int y = 0; y < MAPH; y++) {
        // Each call writes two digits and a NUL, and the next cell overwrites that NUL: cell 0
        // takes bytes 0 and 1, cell 1 bytes 2 and 3. The last NUL ends the row, which is the extra
        // byte in its size.
        for (int x = 0; x < MAPW; x++)
            snprintf(row + 2 * x, 3, "%02x", grid[y * MAPW + x]);
        rows.push_back(row);
    }
    return rows;
}

json tojson(const Map& m)
{
    json changes = json::array();
    // c.grid must be a valid index into gridnames.
    for (const Tilechange& c : m.changes)
        changes.push_back({{"map", TEXT(c.map)}, {"grid", gridnames[c.grid]}, {"x", c.x}, {"y", c.y}, {"tile", c.tile}});
    return {{"filename", TEXT(m.filename)}, {"changes", changes}, {"title", TEXT(m.title)}, {"scriptname", TEXT(m.scriptname)}, {"tilename", TEXT(m.tilename)},
            {"backname", TEXT(m.backname)}, {"worldmap", m.worldmap}, {"camx", m.camx}, {"camy", m.camy},
            {"track", m.track}, {"animcount", m.animcount}, {"draworder", m.draworder},
            {"grids", {{"ground", gridjson(m.ground)}, {"upper", gridjson(m.upper)},
                       {"collision", gridjson(m.collision)}}}};
}

json tojson(const Player& p)
{
    // sizeof counts bytes, so it serves as proplist's length only while its elements are one byte
    // each.
    return {{"name", TEXT(p.name)}, {"str", p.str}, {"wis", p.wis}, {"dex", p.dex}, {"hp", p.hp},
            {"maxhp", p.maxhp}, {"mp", p.mp}, {"maxmp", p.maxmp}, {"lv", p.lv}, {"sprite", p.sprite},
            {"spare", p.spare}, {"prop1", p.prop1}, {"prop2", p.prop2}, {"prop3", p.prop3},
            {"prop4", p.prop4}, {"proplist", std::vector<int>(p.proplist, p.proplist + sizeof p.proplist)}};
}

json tojson(const Item& i)
{
    return {{"name", TEXT(i.name)}, {"desc", TEXT(i.desc)}, {"desc2", TEXT(i.desc2)}, {"nodrop", i.nodrop}};
}

json tojson(const Gamevars& g)
{
    json party = json::array(), items = json::array(), vars = json::array();
    for (const Player& p : g.party)
        party.push_back(tojson(p));
    for (const Item& i : g.items)
        items.push_back(tojson(i));
    for (const Scriptvars& v : g.vars)
        vars.push_back({{"name", TEXT(v.name)}, {"value", v.value}});
    // Both inventory arrays are written at full length, so an index in the JSON is the index in
    // the game.
    return {{"party", party}, {"items", items},
            {"inventory", std::vector<int>(g.inventory, g.inventory + INVSLOTS)},
            {"invcount", std::vector<int>(g.invcount, g.invcount + INVSLOTS)}, {"vars", vars}};
}

json statejson()
{
    // entities starts as an empty array, so a map without any still gives [].
    json j = {{"tick", device.ticks}, {"paused", paused}, {"scriptme", scriptme}, {"exitme", exitme},
              {"particlefx", particlefx}, {"transition", transition}, {"startofgame", startofgame},
              {"map", tojson(map)}, {"entities", json::array()}};
    for (const Mapent& e : map.entities)
        j["entities"].push_back(tojson(e));
    // update merges at the top level: party, items, inventory, invcount and vars stand beside map,
    // and would replace keys of the same name.
    j.update(tojson(gamevars));
    j["songname"] = TEXT(soundsys.songname);
    j["fadeleft"] = soundsys.fadeleft;
    const Scripting& s = scripting;
    // The range test comes before the lookup, so a state outside the table is written as "?".
    j["script"] = {{"state", s.state >= 0 && s.state < Scripting::NSTATES ? Scripting::statenames[s.state] : "?"},
                   {"ifstate", s.ifstate}, {"hold", s.hold}, {"runon", s.runon}, {"word", TEXT(s.word)},
                   {"wordlen", s.wordlen}, {"loopcount", s.loopcount}, {"looptimes", s.looptimes},
                   {"section", TEXT(section)}, {"asked", TEXT(s.asked)}, {"answers", s.answers}};
    j["textbox"] = {{"boxh", gfx.boxh}, {"textx", gfx.textx}, {"texty", gfx.texty}};
    j["menu"] = {{"curscreen", menusys.curscreen}, {"selected", menusys.selected},
                 {"filename", TEXT(menusys.filename)}, {"firstmember", menusys.firstmember},
                 {"note", TEXT(menusys.note)}};
    json areas = json::array();
    for (const Clickarea& a : gui.areas)
        areas.push_back({{"x1", a.x1}, {"y1", a.y1}, {"x2", a.x2}, {"y2", a.y2}, {"id", a.id}});
    j["gui"] = {{"current", gui.current}, {"areas", areas}};
    json keys = json::object(), buttons = json::object();
    for (int c = 0; c < CONTROLS; c++) {
        keys[controlname(c)] = controls.keytext(c);
        // A button of 0 leaves the control out, while keys lists every control.
        if (controls.button[c])
            buttons[controlname(c)] = controls.button[c];
    }
    // Settings with names are written by name, so textspeed must be 0 to 2 and runtoggle a valid
    // index into runmodes.
    j["settings"] = {{"fullscreen", device.fullscreen}, {"scale", device.scale}, {"scanlines", scanlines},
                     {"textspeed", textspeeds[textspeed]}, {"music_volume", soundsys.musicvolume},
                     {"effect_volume", soundsys.effectvolume}, {"run", runmodes[controls.runtoggle]},
                     {"keys", keys}, {"gamepad", buttons}};
    j["waitkeyoff"] = waitkeyoff;
    // Allegro's mouse variables are volatile; the casts pass plain ints.
    j["pointer"] = {{"x", (int)mouse_x}, {"y", (int)mouse_y}};
    return j;
}

int writestate(const char* path)
{
    std::ofstream out(path);
    // Bytes that are not valid UTF-8 would make dump throw by default; replace writes U+FFFD
    // instead.
    out << statejson().dump(1, ' ', false, json::error_handler_t::replace) << "\n";
    // Closing flushes the buffer, so the one test below catches a failed open, write or flush.
    out.close();
    if (!out) {
        fprintf(stderr, "vek: %s: cannot write the state\n", path);
        return 1;
    }
    return 0;
}
