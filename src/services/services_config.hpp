// Runtime settings of the outside services (analytics, attribution, ads), read once from
// config/services.json at start. Keys and unit ids are secrets of the build: they come only from
// this file (or, for the attribution key, the environment variable
// NIGHTSHIFT_ATTRIBUTION_DEV_KEY, which wins), are never logged and never appear in code.
//
// The file is found at $NIGHTSHIFT_SERVICES_CONFIG when set, else at config/services.json of the
// source tree. A missing or unreadable file leaves every setting at its default (no keys), with
// one log line; the desktop stand-ins work without keys.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "engine/prefs/json_fields.hpp"

struct AnalyticsSettings {
    // File name (no folder) of the JSON-lines file in the data folder.
    std::string file = "analytics.jsonl";
};
ENGINE_JSON_FIELDS(AnalyticsSettings, file)

struct AttributionSettings {
    std::string file = "attribution.jsonl";
    // 22 letters and digits on a real build; empty on a desktop build.
    std::string developerKey;
};
ENGINE_JSON_FIELDS(AttributionSettings, file, developerKey)

struct AdsSettings {
    std::string sdkKey;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string bannerUnit;
};
ENGINE_JSON_FIELDS(AdsSettings, sdkKey, interstitialUnit, rewardedUnit, bannerUnit)

struct ServicesConfig {
    AnalyticsSettings analytics;
    AttributionSettings attribution;
    AdsSettings ads;

    // Reads the settings text. Fails on text that is not JSON (the message gives the line and
    // column, never the text, which may hold a key) or of the wrong shape; a file name that is
    // not a plain name in the data folder ("a/b", "..", "") or names one of the game's own files
    // there (the preference store, the record's backup, the log) is refused too, so the settings
    // cannot steer writes elsewhere. Unknown members are ignored.
    static Result<ServicesConfig> Parse(std::string_view text);
    // Parse of the file at `path`; defaults (and one log line) when it is missing or bad. The
    // attribution key from the environment is applied on top.
    static ServicesConfig Load(const std::filesystem::path& path);
    static std::filesystem::path DefaultPath();

    // The settings in use: loaded from DefaultPath() on first use.
    static const ServicesConfig& Current();
    // Replaces the settings in use (start-up with a chosen file, tests).
    static void SetCurrent(ServicesConfig config);
    // Forgets the settings in use so the next Current() reads the file again (tests).
    static void Reset();
};

ENGINE_JSON_FIELDS(ServicesConfig, analytics, attribution, ads)

// The folder the service stand-ins write to: the preference store's folder when it is open,
// else the player's default data folder; SetServicesDataFolder overrides both.
std::filesystem::path ServicesDataFolder();
void SetServicesDataFolder(std::filesystem::path folder);
