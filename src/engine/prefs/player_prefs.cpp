#include "engine/prefs/player_prefs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <variant>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/platform/atomic_file.hpp"
#include "engine/platform/background_writer.hpp"
#include "engine/prefs/json_fields.hpp"
#include "engine/prefs/player_prefs_testing.hpp"

namespace engine {

namespace {

namespace fs = std::filesystem;

using Value = std::variant<int, float, std::string>;
using Entries = std::map<std::string, Value, std::less<>>;

constexpr const char* kDamagedSuffix = ".damaged-";

using prefs_testing::SaveStep;

prefs_testing::SaveStepHook saveStepHook = nullptr;

void Reached(AtomicWriteStep step) {
    if (saveStepHook != nullptr) saveStepHook(step);
}

struct Store {
    std::mutex mutex;
    fs::path folder;  // empty while memory only
    Entries entries;
    bool dirty = false;
    bool keepOff = false;  // the file there could not be read: never write over it
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string Serialise(const Entries& entries) {
    Json j = Json::object();
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value)) {
            j[key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            j[key] = json_fields_detail::FloatForText(*f);
        } else {
            j[key] = std::get<std::string>(value);
        }
    }
    // Strings are checked when set; replacing stray bytes here only guards against a throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parses a store file into `out`. Text that is not a JSON object is damage and fails with a
// reason. Within an object, an entry that is not an int, a float or a string we could have
// written (a flag, a nested object, a number out of range) is left out and described in
// `dropped`; the other entries are kept.
bool Parse(const std::string& text, Entries& out, std::string& error,
           std::vector<std::string>& dropped) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        error = json_fields_detail::StripPrefix(e.what());
        return false;
    }
    if (!j.is_object()) {
        error = std::string("not a JSON object but ") + j.type_name();
        return false;
    }
    Entries entries;
    for (const auto& [key, value] : j.items()) {
        if (value.is_number_integer()) {
            constexpr auto kMin = std::int64_t{std::numeric_limits<int>::min()};
            constexpr auto kMax = std::int64_t{std::numeric_limits<int>::max()};
            const bool inRange =
                value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= std::uint64_t{kMax}
                    : value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax;
            if (!inRange) {
                dropped.push_back("\"" + key + "\" is out of range");
                continue;
            }
            entries.emplace(key, static_cast<int>(value.get<std::int64_t>()));
        } else if (value.is_number_float()) {
            const double number = value.get<double>();
            if (!std::isfinite(number) ||
                std::fabs(number) > double{std::numeric_limits<float>::max()}) {
                dropped.push_back("\"" + key + "\" is out of range");
                continue;
            }
            entries.emplace(key, static_cast<float>(number));
        } else if (value.is_string()) {
            entries.emplace(key, value.get<std::string>());
        } else {
            dropped.push_back("\"" + key + "\" is a " + value.type_name());
        }
    }
    out = std::move(entries);
    return true;
}

// Reads the whole file; on failure says why (permissions, a folder in its place).
bool ReadWhole(const fs::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        error = "it is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open it: " + ErrnoText(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "cannot read it";
        return false;
    }
    text = std::move(buffer).str();
    return true;
}

// prefs.json.damaged-20240131-235959, with -2, -3... when that name is taken.
fs::path DamagedName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const fs::path base = fs::path(file).concat(kDamagedSuffix).concat(stamp);
    fs::path candidate = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n) {
        candidate = fs::path(base).concat("-" + std::to_string(n));
    }
    return candidate;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// Loads `folder`/prefs.json into `entries`. Exactly one warning describes whatever went wrong:
// - a file that cannot be read (permissions, a folder in its place) is not damaged: it stays
//   where it is, the store starts empty and is not written over it this run (`keepOff`);
// - a file that is not a store at all is moved aside and the store starts empty;
// - entries the store cannot hold are left out, the others kept; a copy of the file as it was
//   is kept aside.
bool Load(const fs::path& folder, Entries& entries, bool& keepOff) {
    const fs::path file = folder / kPrefsFileName;
    std::error_code ec;
    // A temporary left by a save that never finished holds nothing the store needs.
    fs::remove(AtomicTempPath(file), ec);
    if (!fs::exists(fs::symlink_status(file, ec))) return true;

    std::string text;
    std::string reason;
    if (!ReadWhole(file, text, reason)) {
        keepOff = true;
        spdlog::warn(
            "Preferences file {} cannot be read ({}); starting with empty preferences and "
            "leaving the file as it is: nothing is saved over it this run",
            file.string(), reason);
        entries.clear();
        return false;
    }
    std::vector<std::string> dropped;
    if (Parse(text, entries, reason, dropped)) {
        if (dropped.empty()) return true;
        const fs::path copy = DamagedName(file);
        fs::copy_file(file, copy, ec);
        if (ec) {
            spdlog::warn("Preferences file {}: {} left out; a copy could not be kept ({})",
                         file.string(), Joined(dropped), ec.message());
        } else {
            spdlog::warn(
                "Preferences file {}: {} left out, the rest kept; the file as it was is "
                "kept as {}",
                file.string(), Joined(dropped), copy.string());
        }
        return false;
    }

    const fs::path aside = DamagedName(file);
    fs::rename(file, aside, ec);
    if (ec) {
        spdlog::warn(
            "Preferences file {} is damaged ({}); starting with empty preferences; it could not "
            "be moved aside ({}) and will be replaced at the next save",
            file.string(), reason, ec.message());
    } else {
        spdlog::warn(
            "Preferences file {} is damaged ({}); starting with empty preferences; the damaged "
            "file is kept as {}",
            file.string(), reason, aside.string());
    }
    entries.clear();
    return false;
}

bool SaveLocked(Store& store) {
    if (store.folder.empty() || store.keepOff) return false;
    if (!store.dirty) return true;
    std::string error;
    if (!ReplaceFileAtomically(store.folder / kPrefsFileName, Serialise(store.entries), error,
                               Reached)) {
        spdlog::warn("Preferences not saved: {}", error);
        return false;
    }
    store.dirty = false;
    return true;
}

template <class T>
void Set(std::string_view key, T value) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const auto it = store.entries.find(key);
    if (it == store.entries.end()) {
        store.entries.emplace(std::string(key), Value(std::move(value)));
    } else {
        it->second = Value(std::move(value));
    }
    store.dirty = true;
}

template <class T>
T Get(std::string_view key, T defaultValue) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const auto it = store.entries.find(key);
    if (it == store.entries.end()) return defaultValue;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return defaultValue;
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& dataDir) {
    Close();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        spdlog::warn("Preferences folder {} cannot be made; preferences stay in memory",
                     dataDir.string());
        return false;
    }
    store.folder = dataDir;
    return Load(dataDir, store.entries, store.keepOff);
}

void PlayerPrefs::Close() {
    // Writes still under way finish first: the last word is this save's.
    BackgroundWriter::Flush();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    SaveLocked(store);
    store.folder.clear();
    store.entries.clear();
    store.dirty = false;
    store.keepOff = false;
}

std::filesystem::path PlayerPrefs::FilePath() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.folder.empty() ? fs::path{} : store.folder / kPrefsFileName;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Get(key, defaultValue);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; writing one would make the whole file unreadable.
    if (!std::isfinite(value)) {
        spdlog::warn("Preference \"{}\" not set: {} cannot be stored", key, value);
        return;
    }
    Set(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Get(key, defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    // JSON text is UTF-8; other bytes would be changed on the way to disk.
    try {
        (void)Json(value).dump();
    } catch (const Json::exception&) {
        spdlog::warn("Preference \"{}\" not set: the text is not valid UTF-8", key);
        return;
    }
    Set(key, std::string(value));
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Get(key, std::string(defaultValue));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.entries.find(key) != store.entries.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const auto it = store.entries.find(key);
    if (it == store.entries.end()) return;
    store.entries.erase(it);
    store.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (store.entries.empty()) return;
    store.entries.clear();
    store.dirty = true;
}

bool PlayerPrefs::Save() {
    // An older text still waiting for the writer must not land after this one.
    BackgroundWriter::Flush();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return SaveLocked(store);
}

bool PlayerPrefs::SaveSoon() {
    if (!BackgroundWriter::enabled()) return Save();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (store.folder.empty() || store.keepOff) return false;
    if (!store.dirty) return true;
    // The text is taken now, so later changes wait for a later save.
    store.dirty = false;
    BackgroundWriter::Submit(
        store.folder / kPrefsFileName, Serialise(store.entries),
        [](bool ok, const std::string& error) {
            if (ok) return;
            spdlog::warn("Preferences not saved: {}", error);
            Store& s = TheStore();
            std::lock_guard relock(s.mutex);
            s.dirty = true;  // the next save tries again
        },
        Reached);
    return true;
}

namespace prefs_testing {

void SetSaveStepHook(SaveStepHook hook) {
    saveStepHook = hook;
}

bool ParseStoreText(const std::string& text, std::string& error,
                    std::vector<std::string>& dropped) {
    Entries entries;
    return Parse(text, entries, error, dropped);
}

}  // namespace prefs_testing

}  // namespace engine
