#include "engine/platform/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/platform/persist.hpp"

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Writes all of `text` to `fd`, riding out short writes and signals.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes a rename inside `folder` durable: without this a power cut can bring back the old
// directory entry even though the new file's data was synced.
bool SyncFolder(const fs::path& folder, std::string& error) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open folder to sync: " + ErrnoText(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) error = "cannot sync folder: " + ErrnoText(errno);
    ::close(fd);
    return ok;
}

}  // namespace

fs::path AtomicTempPath(const fs::path& target) {
    return fs::path(target).concat(".tmp");
}

// Temporary file, synced, renamed over the target, folder synced. The target is either the
// old or the new text whenever the process stops.
bool ReplaceFileAtomically(const fs::path& target, std::string_view text, std::string& error,
                           void (*reached)(AtomicWriteStep)) {
    auto Reached = [reached](AtomicWriteStep step) {
        if (reached) reached(step);
    };
    const fs::path temp = AtomicTempPath(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp.string() + ": " + ErrnoText(errno);
        return false;
    }
    Reached(AtomicWriteStep::TempOpened);
    bool ok = WriteAll(fd, text);
    if (!ok) error = "cannot write " + temp.string() + ": " + ErrnoText(errno);
    if (ok) Reached(AtomicWriteStep::TempWritten);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = "cannot sync " + temp.string() + ": " + ErrnoText(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = "cannot close " + temp.string() + ": " + ErrnoText(errno);
    }
    if (ok) Reached(AtomicWriteStep::TempSynced);
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error =
            "cannot rename " + temp.string() + " to " + target.string() + ": " + ErrnoText(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    Reached(AtomicWriteStep::Renamed);
    // The new text is in place; only its durability across a power cut is in doubt.
    std::string syncError;
    if (!SyncFolder(target.parent_path(), syncError)) {
        spdlog::warn("{} saved, but {}", target.filename().string(), syncError);
    }
    PersistDataFolder();
    return true;
}

}  // namespace engine
