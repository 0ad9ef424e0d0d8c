/*
 * Keeps loss streaks, best times and hint grants per level, stored as one JSON object keyed by
 * level number. Parse builds the map entry by entry and ToJsonText writes it back whole. Recording
 * a result, granting a hint or taking one changes only the map in memory, so the caller has to
 * Save afterwards; NoteLevelEnd does the load, change and save in one call.
 */
#include "game/progress/level_stats.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/prefs/player_prefs.hpp"

namespace {

// A whole number that fits a 32-bit field and is not negative, or nothing.
std::optional<int32_t> Count(const nlohmann::json& j) {
    if (!j.is_number_integer() && !j.is_number_unsigned()) return std::nullopt;
    // An unsigned value past the int64 range turns negative here, so the range check refuses it as
    // well.
    const int64_t v = j.get<int64_t>();
    if (v < 0 || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

}  // namespace

LevelStats LevelStats::Load() {
    std::vector<std::string> warnings;
    LevelStats stats = Parse(engine::PlayerPrefs::GetString(kKey, "{}"), &warnings);
    for (const std::string& w : warnings) spdlog::warn("level stats: {}", w);
    return stats;
}

LevelStats LevelStats::Parse(std::string_view text, std::vector<std::string>* warnings) {
    LevelStats stats;
    auto warn = [&](std::string message) {
        if (warnings) warnings->push_back(std::move(message));
    };
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // takes the same exit as a wrong type.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) {
        warn("not a JSON object; starting afresh");
        return stats;
    }
    for (const auto& [name, entry] : root.items()) {
        int level = -1;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), level);
        // The whole key must be consumed: "12x" parses as 12 but stops at the x, and "-1" parses
        // fully but is negative, so both are left out.
        if (ec != std::errc() || end != name.data() + name.size() || level < 0) {
            warn("'" + name + "' is not a level number; left out");
            continue;
        }
        if (!entry.is_object()) {
            warn("level " + name + " is not an object; left out");
            continue;
        }
        LevelStat stat;
        if (entry.contains("lossesInARow")) {
            if (auto v = Count(entry["lossesInARow"]))
                stat.lossesInARow = *v;
            else
                warn("level " + name + ".lossesInARow is not a count; taken as 0");
        }
        if (entry.contains("bestTimeMs")) {
            if (auto v = Count(entry["bestTimeMs"]))
                stat.bestTimeMs = *v;
            else
                warn("level " + name + ".bestTimeMs is not a count; taken as none");
        }
        if (entry.contains("hintNextPlay")) {
            if (entry["hintNextPlay"].is_boolean())
                stat.hintNextPlay = entry["hintNextPlay"].get<bool>();
            else
                warn("level " + name + ".hintNextPlay is not true or false; taken as false");
        }
        stats._levels[level] = stat;
    }
    return stats;
}

std::string LevelStats::ToJsonText() const {
    // The ordered type keeps insertion order, so levels come out by number; sorted as text, "10"
    // would precede "2".
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const auto& [level, stat] : _levels) {
        root[std::to_string(level)] = {{"lossesInARow", stat.lossesInARow},
                                       {"bestTimeMs", stat.bestTimeMs},
                                       {"hintNextPlay", stat.hintNextPlay}};
    }
    return root.dump();
}

void LevelStats::Save() const {
    engine::PlayerPrefs::SetString(kKey, ToJsonText());
    engine::PlayerPrefs::Save();
}

void LevelStats::RecordLoss(int level) {
    LevelStat& s = _levels[level];
    if (s.lossesInARow < INT32_MAX) ++s.lossesInARow;
}

void LevelStats::RecordWin(int level, double seconds) {
    LevelStat& s = _levels[level];
    // Reset before the time is checked, so a win with an unusable time still ends the streak.
    s.lossesInARow = 0;
    if (!std::isfinite(seconds) || seconds < 0.0) return;
    const double ms = std::round(seconds * 1000.0);
    // Zero means no best time, so a win that rounds to 0 ms is kept as 1; the cap is tested before
    // the cast, which could not hold a larger value.
    const int32_t t = ms >= INT32_MAX ? INT32_MAX : std::max<int32_t>(1, static_cast<int32_t>(ms));
    if (s.bestTimeMs == 0 || t < s.bestTimeMs) s.bestTimeMs = t;
}

HintOffer LevelStats::OfferAfterLoss(int level, bool videoReady) const {
    // The offer leaves the streak alone, so a fourth loss in a row offers again; only a win resets
    // it.
    if (Get(level).lossesInARow < kLossesForHint) return HintOffer::None;
    return videoReady ? HintOffer::ForVideo : HintOffer::Free;
}

void LevelStats::GrantHint(int level) {
    _levels[level].hintNextPlay = true;
}

bool LevelStats::TakeHint(int level) {
    auto it = _levels.find(level);
    // Looked up with find, so asking about an unplayed level adds no empty entry to the stored
    // map.
    if (it == _levels.end() || !it->second.hintNextPlay) return false;
    it->second.hintNextPlay = false;
    return true;
}

LevelStat LevelStats::Get(int level) const {
    auto it = _levels.find(level);
    return it == _levels.end() ? LevelStat{} : it->second;
}

std::optional<double> LevelStats::BestSeconds(int level) const {
    const int32_t ms = Get(level).bestTimeMs;
    if (ms <= 0) return std::nullopt;
    return ms / 1000.0;
}

std::string LevelListSummary(int32_t coins, std::optional<double> bestSeconds) {
    std::string digits = std::to_string(coins < 0 ? 0 : coins);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: for "1300" that is at
        // i = 1, giving "1,300".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    std::string out = grouped + " coins";
    if (bestSeconds) {
        // Whole seconds, rounded up: a best time never reads faster than it was.
        const int64_t s = static_cast<int64_t>(std::ceil(*bestSeconds - 1e-9));
        char text[32];
        // 41.235 s rounds up to 42 and reads "0:42"; minutes are not split into hours, so 3600 s
        // reads "60:00".
        std::snprintf(text, sizeof text, ", best %lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
        out += text;
    }
    return out;
}

void NoteLevelEnd(int level, bool won, double seconds) {
    // Starts from the stored entry, and Save rewrites it whole: a LevelStats loaded before this
    // call and saved after it would undo the result noted here.
    LevelStats stats = LevelStats::Load();
    if (won) {
        stats.RecordWin(level, seconds);
    } else {
        stats.RecordLoss(level);
    }
    stats.Save();
}
