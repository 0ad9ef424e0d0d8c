/*
 * Reads and writes the backup of the player record in the preference store's folder. Read and
 * Write first flush the background writer, so they act after the writes queued by WriteSoon.
 * Failed writes are logged as warnings and not thrown.
 */
#include "game/progress/record_backup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/platform/atomic_file.hpp"
#include "engine/platform/background_writer.hpp"
#include "engine/prefs/player_prefs.hpp"

namespace record_backup {

namespace {

namespace fs = std::filesystem;

// An empty path means the store has no file, and each caller takes it as a sign to do nothing.
fs::path BesideStore(const char* name) {
    const fs::path store = engine::PlayerPrefs::FilePath();
    if (store.empty()) return {};
    return store.parent_path() / name;
}

}  // namespace

fs::path BackupPath() {
    return BesideStore(kBackupFileName);
}

std::optional<std::string> Read() {
    // A write still on its way is part of what the backup holds.
    engine::BackgroundWriter::Flush();
    const fs::path file = BackupPath();
    if (file.empty()) return std::nullopt;
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; it counts as having no
    // backup.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read error gives nothing. An empty file gives an empty text, so the caller must still
    // check what it gets.
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool Write(std::string_view text) {
    // An older text still waiting for the writer must not land after this one.
    engine::BackgroundWriter::Flush();
    const fs::path file = BackupPath();
    if (file.empty()) return false;
    std::string error;
    if (!engine::ReplaceFileAtomically(file, text, error)) {
        spdlog::warn("Backup of the player record not written: {}", error);
        return false;
    }
    return true;
}

bool WriteSoon(std::string_view text) {
    if (!engine::BackgroundWriter::enabled()) return Write(text);
    const fs::path file = BackupPath();
    if (file.empty()) return false;
    // The writer gets its own copy of the text, because the caller's view may be gone by the time
    // it is written.
    engine::BackgroundWriter::Submit(
        file, std::string(text), [](bool ok, const std::string& error) {
            if (!ok) {
                spdlog::warn("Backup of the player record not written: {}", error);
            }
        });
    return true;
}

void KeepDamaged(std::string_view text) {
    const fs::path file = BesideStore(kDamagedFileName);
    if (file.empty()) return;
    std::string error;
    if (!engine::ReplaceFileAtomically(file, text, error)) {
        spdlog::warn("Damaged player record not kept: {}", error);
    }
}

}  // namespace record_backup
