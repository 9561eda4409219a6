// The game's state as JSON, for --state at the end of a run and for the
// tools that print saved games: one builder per record, shared by all.
#pragma once
#include <nlohmann/json.hpp>

class Mapent;
class Map;
class Player;
class Item;
class Gamevars;

nlohmann::json tojson(const Mapent& e);
nlohmann::json tojson(const Map& m); // the map's own fields and grids, not its entities
nlohmann::json tojson(const Player& p);
nlohmann::json tojson(const Item& i);
nlohmann::json tojson(const Gamevars& g); // party, items, inventory, invcount, vars

// Text of a fixed-size name field: up to its first NUL, never past its size.
std::string fieldtext(const char* field, size_t size);

nlohmann::json statejson(); // everything the running game holds
int writestate(const char* path); // 0, or 1 with a message
