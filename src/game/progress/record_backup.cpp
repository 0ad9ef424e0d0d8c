#include "game/progress/record_backup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/prefs/player_prefs.hpp"

namespace record_backup {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

fs::path BesideStore(const char* name) {
    const fs::path store = engine::PlayerPrefs::FilePath();
    if (store.empty()) return {};
    return store.parent_path() / name;
}

}  // namespace

bool ReplaceFile(const fs::path& target, std::string_view text, std::string& error) {
    const fs::path temp = fs::path(target).concat(".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp.string() + ": " + ErrnoText(errno);
        return false;
    }
    bool ok = WriteAll(fd, text);
    if (!ok) error = "cannot write " + temp.string() + ": " + ErrnoText(errno);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = "cannot sync " + temp.string() + ": " + ErrnoText(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = "cannot close " + temp.string() + ": " + ErrnoText(errno);
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = "cannot rename " + temp.string() + ": " + ErrnoText(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Without syncing the folder a power cut can bring back the old directory entry.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

fs::path BackupPath() {
    return BesideStore(kBackupFileName);
}

std::optional<std::string> Read() {
    const fs::path file = BackupPath();
    if (file.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

bool Write(std::string_view text) {
    const fs::path file = BackupPath();
    if (file.empty()) return false;
    std::string error;
    if (!ReplaceFile(file, text, error)) {
        spdlog::warn("Backup of the player record not written: {}", error);
        return false;
    }
    return true;
}

void KeepDamaged(std::string_view text) {
    const fs::path file = BesideStore(kDamagedFileName);
    if (file.empty()) return;
    std::string error;
    if (!ReplaceFile(file, text, error)) {
        spdlog::warn("Damaged player record not kept: {}", error);
    }
}

}  // namespace record_backup
