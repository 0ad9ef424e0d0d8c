// A copy of the last player record that was saved or read back whole, kept in its own file next
// to the preference store (PlayerData.backup.json in the same folder as prefs.json).
//
// The preference store starts empty when its file is damaged, and a single value can be damaged
// too; either way the record would be gone. The backup lives in a separate file, written the
// same crash-safe way (temporary file, synced, renamed over the old one, folder synced), so one
// damaged file never takes the player's progress with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace record_backup {

inline constexpr const char* kBackupFileName = "PlayerData.backup.json";
// Where a damaged record's text is kept for a person to look at (the latest one only).
inline constexpr const char* kDamagedFileName = "PlayerData.damaged.json";

// The backup file beside the open preference store; empty while the store is memory only.
std::filesystem::path BackupPath();

// The backup's text, or nothing when there is no backup (or no store folder) or it cannot be
// read.
std::optional<std::string> Read();

// Replaces the backup with `text`. False (with one warning) when it could not be written, or
// while the store is memory only.
bool Write(std::string_view text);

// Write for the middle of play: with the background writer on, the text goes to the writer
// thread and true means it is on its way (a failure is a warning later). Otherwise Write.
bool WriteSoon(std::string_view text);

// Keeps `text` as the damaged-record file beside the store. Best effort.
void KeepDamaged(std::string_view text);
}  // namespace record_backup
