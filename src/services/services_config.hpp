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

// How the desktop ad service behaves, so that every path of the ad flows can be seen on this
// machine: how long a load takes, and which failure it answers with.
struct DesktopAdSettings {
    // Seconds of real time from a load request to its answer.
    float loadSeconds = 1.5f;
    // Every load fails (as with no network), every display fails, or loads find no ad.
    bool loadFailure = false;
    bool displayFailure = false;
    bool noFill = false;
    // Length of the rewarded card's countdown; the reward comes only when it reaches 0.
    float rewardedSeconds = 5.0f;
    // Seconds before the interstitial card can be closed.
    float interstitialCloseAfter = 2.0f;
};
ENGINE_JSON_FIELDS(DesktopAdSettings, loadSeconds, loadFailure, displayFailure, noFill,
                   rewardedSeconds, interstitialCloseAfter)

struct AdsSettings {
    // Off: no ad service at all; no unit is ever ready and no banner shows.
    bool enabled = true;
    std::string sdkKey;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string bannerUnit;
    DesktopAdSettings desktop;
};
ENGINE_JSON_FIELDS(AdsSettings, enabled, sdkKey, interstitialUnit, rewardedUnit, bannerUnit,
                   desktop)

// The platform's network check, which the home screen's play buttons need.
struct NetworkSettings {
    // Off: the desktop build counts as connected whatever its interfaces say.
    bool check = true;
};
ENGINE_JSON_FIELDS(NetworkSettings, check)

struct ShareSettings {
    // The link handed to the share sheet with a shared picture.
    std::string link;
};
ENGINE_JSON_FIELDS(ShareSettings, link)

struct ServicesConfig {
    AnalyticsSettings analytics;
    AttributionSettings attribution;
    AdsSettings ads;
    NetworkSettings network;
    ShareSettings share;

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

ENGINE_JSON_FIELDS(ServicesConfig, analytics, attribution, ads, network, share)

// The folder the service stand-ins write to: the preference store's folder when it is open,
// else the player's default data folder; SetServicesDataFolder overrides both.
std::filesystem::path ServicesDataFolder();
void SetServicesDataFolder(std::filesystem::path folder);
