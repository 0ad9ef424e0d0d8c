#include "game/progress/player_data.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "common/trace.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/progress/record_backup.hpp"
#include "game/world/const.hpp"

namespace {

constexpr int kFreshStock = 3;

}  // namespace

PlayerData::PlayerData() {
    hammerBooster.SetFreeTime(kFreshStock);
    burnBooster.SetFreeTime(kFreshStock);
    // Named after the first stock is set: creating a record is no change worth a trace line.
    hammerBooster.traceName = "hammer";
    burnBooster.traceName = "burn";
}

void PlayerData::SetCoin(int value) {
    const int old = _coin;
    _coin = value;
    // Widened: from a negative total (an edited record) the change may not fit an int.
    const auto change = std::clamp<std::int64_t>(std::int64_t{value} - old, INT_MIN, INT_MAX);
    if (CoinChanged.HasListeners()) CoinChanged.Invoke(static_cast<int>(change));
}

void PlayerData::AddCoin(int amount) {
    // Saturates: a total past the int range would wrap to a negative total and be saved so.
    SetCoin(
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{_coin} + amount, INT_MIN, INT_MAX)));
}

std::string PlayerData::ToJsonText() const {
    return engine::ToJson(*this);
}

bool PlayerData::Parse(std::string_view text, PlayerData& out, std::string* error) {
    std::vector<std::string> skipped;
    if (!engine::FromJsonKeeping(text, out, skipped, error)) return false;
    for (const std::string& member : skipped) {
        spdlog::warn("Player record: {}; that member keeps its initial value", member);
    }
    return true;
}

void PlayerData::Save() const {
    const std::string text = ToJsonText();
    engine::PlayerPrefs::SetString(Const::Player_Data, text);
    // In the window the writer thread does the syncing, so a win does not stall the frame.
    const bool stored = engine::PlayerPrefs::SaveSoon();
    const bool backedUp = record_backup::WriteSoon(text);
    if (Trace::enabled()) {
        Trace::Emit("save", {{"key", std::string(Const::Player_Data)},
                             {"record", Trace::Fields::parse(text)},
                             {"stored", stored},
                             {"backup", backedUp}});
    }
}

PlayerMap PlayerData::GetNextMap() const {
    if (playerMap.empty()) return PlayerMap(0, 0);
    // The last level of the int range has no next one; the caller clamps to the shipped levels.
    const int last = playerMap.back().level;
    return PlayerMap(last == INT_MAX ? last : last + 1, 0);
}

bool PlayerData::CheckMapEarlyPass(int level) const {
    return !playerMap.empty() && playerMap.back().level >= level;
}

void PlayerData::LoadPlayerData() {
    const char* source = "fresh";
    auto record = std::make_shared<PlayerData>();
    bool damaged = false;

    if (engine::PlayerPrefs::HasKey(Const::Player_Data)) {
        const std::string text = engine::PlayerPrefs::GetString(Const::Player_Data);
        std::string reason;
        if (Parse(text, *record, &reason)) {
            source = "stored";
            // Keep the backup in step with what the store holds, e.g. after the backup file was
            // lost or the store came from an older build that kept none.
            if (record_backup::Read() != text) record_backup::Write(text);
        } else {
            damaged = true;
            spdlog::warn("Saved player record is damaged ({}); trying its backup", reason);
            if (!text.empty()) record_backup::KeepDamaged(text);
            record = std::make_shared<PlayerData>();
        }
    }

    if (std::string_view(source) != "stored") {
        if (const auto backup = record_backup::Read()) {
            std::string reason;
            if (Parse(*backup, *record, &reason)) {
                source = "backup";
                spdlog::warn("Player record restored from its backup");
            } else {
                spdlog::warn("Backup of the player record is damaged too ({})", reason);
                record = std::make_shared<PlayerData>();
            }
        }
        if (damaged && std::string_view(source) == "fresh") {
            spdlog::warn("No readable player record is left; starting a fresh one");
        }
    }

    Instance = record;
    if (Trace::enabled()) Trace::Emit("player_load", {{"source", source}});
    if (std::string_view(source) != "stored") Instance->Save();
}
