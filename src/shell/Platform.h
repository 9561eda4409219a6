// Platform: the few things the game and its tools ask of the system that
// POSIX and Windows do differently: absolute names, the program's own
// folder, the player's folders, and making, syncing and replacing the files
// the game writes. Used at start-up and while a save is written, never per tick.
#pragma once
#include <string>
#include <vector>

// What a program's file name ends in ("" on POSIX, ".exe" on Windows).
extern const char* const programsuffix;

// Whether c separates the folders of a name ('/'; on Windows '\\' too).
int isseparator(char c);

// Whether a name starts at a root rather than at the current folder: "/x";
// on Windows also a drive ("C:\x", "C:/x", "C:x") or a share ("\\host\x").
int isabsolute(const char* path);

// The part of a name after its last separator (the name itself without one).
const char* lastpart(const char* path);

// The folder the running program lies in, ending in a separator; "" when the
// system does not say.
std::string programfolder();

// Of the folders named relative to the program's own folder (each without
// a separator at its end), the first that holds inside, with the program's
// folder before it; the last of them when none does, or alone when the
// system does not say where the program lies.
std::string besideprogram(const char* const folders[], int n, const char* inside);

// The player's own folders: settings ($XDG_CONFIG_HOME, else ~/.config) and
// data such as saves ($XDG_DATA_HOME, else ~/.local/share); on Windows both
// are %APPDATA%. "" when nothing names one. Nothing here makes them.
enum { FOLDER_SETTINGS, FOLDER_DATA };
std::string playerfolder(int kind);

// The language the player chose in the system's own settings where no
// locale variable names one (Windows: the user's locale, as "de_DE"); ""
// on POSIX, where LC_ALL, LC_MESSAGES and LANG say it.
std::string systemlanguage();

// Whether this process may make and replace files in a folder, as the
// system decides it (right for the superuser and read-only file systems).
int canwrite(const char* dir);

// Makes a folder and every missing folder above it: 0 when it is there
// after (made now or before), else -1 with errno.
int makefolder(const char* dir);

// Opens a file for reading, without waiting (a named pipe with no writer
// cannot block the open) and not handed to programs this one starts: its
// descriptor, or -1 with errno.
int openreading(const char* path);

// Writes data to path whole, in a folder that is there: into a new
// temporary file of this process's own beside it (never one that is there, never through a link, and on
// POSIX never into a folder that is a link), synced, then put in path's
// place in one step and the folder synced, so that path is the old file or
// the new one, never half of one. 0; 1 when in place but the folder could
// not be synced; -1 with errno and in what what failed, path as it was.
int writefile(const char* path, const std::vector<unsigned char>& data, const char*& what);

// Puts the file temp in the place of path in one step, so that path is the
// old file or the new one, never half of one, and makes the change last:
// 0; 1 when it is in place but the folder could not be synced; -1 with
// errno when it is not in place.
int replacefile(const char* temp, const char* path);

// Runs a program (not through a shell, so that no argument can change what
// runs) and waits for it: its exit status, or -1 when it could not be run
// or did not end by itself.
int runprogram(const std::string& program, const std::vector<std::string>& args);
