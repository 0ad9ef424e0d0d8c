/*
 * Finds, reads and checks the services' settings, and names the folder their files go to. Current
 * loads them on first use and keeps them until SetCurrent or Reset. Load passes the file's text
 * through Parse, then lets an environment variable replace the developer key. A missing or
 * rejected file leaves the defaults in place.
 */
#include "services/services_config.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/core/log.hpp"
#include "engine/platform/data_folder.hpp"
#include "engine/platform/install_folder.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/progress/record_backup.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigEnv = "NIGHTSHIFT_SERVICES_CONFIG";
constexpr const char* kAttributionKeyEnv = "NIGHTSHIFT_ATTRIBUTION_DEV_KEY";

// Empty until the settings are first asked for or set. Being local to the function, the slot is
// built on first use, whatever the order in which other statics start.
std::optional<ServicesConfig>& CurrentSlot() {
    static std::optional<ServicesConfig> current;
    return current;
}

fs::path& FolderOverride() {
    static fs::path folder;
    return folder;
}

bool IsPlainFileName(const std::string& name) {
    // The name is joined to the data folder, so "events.jsonl" passes, while ".." or
    // "logs/events.jsonl" could lead elsewhere.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool StartsWith(std::string_view text, std::string_view start) {
    // substr cuts the count to what is there, so a text shorter than `start` compares unequal and
    // does not throw.
    return text.substr(0, start.size()) == start;
}

// The files the game itself keeps in the data folder (with their temporaries, rotated and
// damaged copies). Event lines appended to one of them would damage it.
bool IsGameOwnFile(std::string_view name) {
    const std::string_view log = engine::kLogFileName;
    // If the log were named game.log, the stem would be game: game.1.log would then be refused as
    // a rotated copy, and game.jsonl would be allowed.
    const std::string_view logStem = log.substr(0, log.rfind('.'));
    return StartsWith(name, engine::kPrefsFileName) ||
           StartsWith(name, record_backup::kBackupFileName) ||
           StartsWith(name, record_backup::kDamagedFileName) ||
           (StartsWith(name, logStem) && name.size() >= 4 &&
            name.substr(name.size() - 4) == ".log");
}

// Where in `text` byte `offset` lies, counting lines and columns from 1.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Result<ServicesConfig> ServicesConfig::Parse(std::string_view text) {
    // The parser's own message quotes the text it last read, which may be part of a key: say
    // only where the text goes wrong.
    try {
        // Parsed here only to learn where the syntax breaks; the result is thrown away and
        // FromJson starts again from the text.
        const engine::Json checked = engine::Json::parse(text);
        (void)checked;
    } catch (const engine::Json::parse_error& e) {
        // The parser counts the byte it stopped at from 1.
        return Result<ServicesConfig>::Fail("not valid JSON at " +
                                            LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0));
    }
    ServicesConfig config;
    std::string error;
    if (!engine::FromJson(text, config, &error)) return Result<ServicesConfig>::Fail(error);
    for (const auto& [setting, name] : {std::pair{"analytics.file", config.analytics.file},
                                        std::pair{"attribution.file", config.attribution.file}}) {
        if (!IsPlainFileName(name)) {
            return Result<ServicesConfig>::Fail(std::string(setting) +
                                                " must be a plain file name");
        }
        if (IsGameOwnFile(name)) {
            return Result<ServicesConfig>::Fail(std::string(setting) +
                                                " names one of the game's own files");
        }
    }
    return Result<ServicesConfig>::Ok(std::move(config));
}

ServicesConfig ServicesConfig::Load(const fs::path& path) {
    ServicesConfig config;
    // Binary mode leaves line ends untranslated, so a reported position matches the bytes on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        spdlog::info("No service settings at {}; services run without keys", path.string());
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        auto parsed = Parse(text.str());
        if (parsed) {
            // Replaced only as a whole, so a rejected file leaves no half-read settings behind.
            config = std::move(parsed).Value();
        } else {
            // The reason names the setting, never its value.
            spdlog::warn("Service settings {} not used ({}); services run without keys",
                         path.string(), parsed.Error());
        }
    }
    // Comes last so that it wins over the file and works without one. An empty variable counts as
    // unset.
    if (const char* key = std::getenv(kAttributionKeyEnv); key != nullptr && key[0] != '\0') {
        config.attribution.developerKey = key;
    }
    return config;
}

fs::path ServicesConfig::DefaultPath() {
    // The environment comes first, then the installed folder, then the source tree. The first that
    // is given is used without asking whether the file exists, which Load finds out.
    if (const char* path = std::getenv(kConfigEnv); path != nullptr && path[0] != '\0') {
        return path;
    }
    if (const fs::path installed = engine::InstalledDataFolder(); !installed.empty()) {
        return installed / "config" / "services.json";
    }
    return fs::path(NIGHTSHIFT_SOURCE_ASSETS).parent_path() / "config" / "services.json";
}

// The reference points into the shared slot: SetCurrent changes what it shows and Reset ends its
// life, so it must not be kept across a Reset.
const ServicesConfig& ServicesConfig::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = Load(DefaultPath());
    return *slot;
}

void ServicesConfig::SetCurrent(ServicesConfig config) {
    CurrentSlot() = std::move(config);
}

void ServicesConfig::Reset() {
    CurrentSlot().reset();
}

fs::path ServicesDataFolder() {
    // An override comes first, then the folder of the player's saved preferences, then the
    // platform default. Setting an empty override brings the other two back.
    if (!FolderOverride().empty()) return FolderOverride();
    const fs::path store = engine::PlayerPrefs::FilePath();
    if (!store.empty()) return store.parent_path();
    return engine::DefaultDataFolder();
}

void SetServicesDataFolder(fs::path folder) {
    FolderOverride() = std::move(folder);
}
