#pragma once

// The preference store: named ints, floats and strings kept in one JSON file, prefs.json, in
// the player's data folder.
//
// Reads and writes work on memory; Save() writes the whole store to disk. A save replaces the
// file atomically (a temporary file in the same folder, synced, then renamed over the old one,
// then the folder synced), so a crash or power cut at any moment leaves either the old or the
// new store on disk, never a mix.
//
// A damaged file does not stop the game, and one warning says what happened. A file that is not
// a store written by us is moved aside as prefs.json.damaged-<date>-<time> for a person to look
// at, and the store starts empty. Entries the store cannot hold (a flag, a nested object, a
// number out of range) are left out and the rest kept; a copy of the file as it was is kept
// under the same kind of name. A file that is there but cannot be read (permissions) is not
// damaged: the store starts empty, leaves the file alone and saves nothing over it that run.
//
// Values have a type: GetInt of a key that holds a string or float answers the default, as does
// any Get of a missing key. Main thread use is expected; calls are serialised anyway.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

inline constexpr const char* kPrefsFileName = "prefs.json";

class PlayerPrefs {
public:
    // Closes any open store (saving it if changed), then loads `dataDir`/prefs.json, creating
    // the folder if needed. Returns false when an existing file could not be loaded whole (see
    // above) or the folder cannot be made; true otherwise, including on a first run with no
    // file. Before the first Open the store lives in memory only.
    static bool Open(const std::filesystem::path& dataDir);
    // Saves if changed, then forgets the store and its folder: back to memory only, empty.
    static void Close();
    // The file the store saves to; empty while memory only.
    static std::filesystem::path FilePath();

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    // A value that is not finite is refused with a warning; the key keeps its old value.
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // Text that is not valid UTF-8 is refused with a warning; the key keeps its old value.
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store to disk now if it changed since the last save. Returns true when the file
    // holds the store afterwards; false (with one warning, the old file untouched) when writing
    // failed or while memory only.
    static bool Save();
    // Save for the middle of play: with the background writer on (the desktop window), the
    // store's text is taken now and written by the writer thread, so the frame does not wait
    // for the disk; true then means it is on its way (a failure is a warning later, and the
    // next save tries again). With the writer off it is Save.
    static bool SaveSoon();
};

}  // namespace engine
