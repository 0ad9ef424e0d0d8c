/*
 * Checks how the player record is loaded, saved and recovered, and the rules its coins, levels and
 * booster stocks follow. The PlayerRecord tests go through two shared places, the preference store
 * and PlayerData::Instance, so each one opens its own folder and empties the slot. A load tries
 * the stored text, then the backup file, then a fresh record, and the player_load trace line tells
 * which one was used; a save writes both store and backup. The tests without that fixture need no
 * disk: they work on local records, some with listeners that note the changes they are told.
 */
#include "game/progress/player_data.hpp"
#include "support/files.hpp"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/trace.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/progress/record_backup.hpp"
#include "game/world/const.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

// Compared as text, so the order of the members and the lack of spaces count as much as the
// values.
constexpr const char* kFreshText =
    R"({"hammerBooster":{"_freeTime":3,"countDown":0},"burnBooster":{"_freeTime":3,)"
    R"("countDown":0},"_coin":0,"MapPlay":{"level":0,"coin":0},"playerMap":[]})";

// What prefs.json on disk holds under "PlayerData" (not what the store has in memory).
std::string StoredOnDisk(const fs::path& folder) {
    const auto j = nlohmann::json::parse(ReadFile(folder / engine::kPrefsFileName));
    return j.value(std::string(Const::Player_Data), std::string("<missing>"));
}

// A record with every stored field away from its fresh value.
PlayerData Played() {
    PlayerData record;
    record.SetCoin(2300);
    record.hammerBooster.SetFreeTime(1);
    // Set after the stock, since SetFreeTime(1) writes 180 here; the other way round the 57 would
    // be lost. The same holds for the burn stock.
    record.hammerBooster.countDown = 57;
    record.burnBooster.SetFreeTime(0);
    record.burnBooster.countDown = 3;
    record.MapPlay = PlayerMap(5, 0);
    record.playerMap = {{0, 500}, {1, 700}, {2, 300}, {3, 800}};
    return record;
}

void ExpectSameStored(const PlayerData& got, const PlayerData& want) {
    EXPECT_EQ(got.ToJsonText(), want.ToJsonText());
    EXPECT_EQ(got.coin(), want.coin());
    EXPECT_EQ(got.hammerBooster.freeTime(), want.hammerBooster.freeTime());
    EXPECT_EQ(got.hammerBooster.countDown, want.hammerBooster.countDown);
    EXPECT_EQ(got.MapPlay, want.MapPlay);
    EXPECT_EQ(got.playerMap, want.playerMap);
}

// Each test gets its own data folder with the preference store open in it, an empty record slot
// and a running trace.
class PlayerRecord : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run side by side in separate folders;
        // remove_all clears what an earlier run with the same name may have left.
        folder = fs::path(testing::TempDir()) /
                 ("record_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(folder);
        // The store is shared by the whole process, so one left open by an earlier test is closed
        // before this folder is opened.
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(folder));
        PlayerData::Instance.reset();
        Trace::Enable();
    }
    void TearDown() override {
        Trace::Disable();
        PlayerData::Instance.reset();
        // Closed before the folder goes, so the store is not left open on files that have been
        // deleted.
        PlayerPrefs::Close();
        fs::remove_all(folder);
    }
    // Quits and starts the game again: the store is read back from disk, the record slot is
    // empty, and the home screen loads the record.
    void Restart() {
        PlayerPrefs::Close();
        // Without the reset, a load that did nothing would go unnoticed, because the old record
        // would still be in the slot.
        PlayerData::Instance.reset();
        PlayerPrefs::Open(folder);
        PlayerData::LoadPlayerData();
    }
    fs::path BackupFile() const { return folder / record_backup::kBackupFileName; }

    fs::path folder;
};

TEST_F(PlayerRecord, FirstRunStoresTheFreshRecordOnDiskAtOnce) {
    PlayerData::LoadPlayerData();
    ASSERT_NE(PlayerData::Instance, nullptr);
    EXPECT_EQ(PlayerPrefs::GetString(Const::Player_Data), kFreshText);
    EXPECT_EQ(StoredOnDisk(folder), kFreshText) << "the save is flushed to disk at once";
    EXPECT_EQ(ReadFile(BackupFile()), kFreshText);

    const PlayerData& fresh = *PlayerData::Instance;
    EXPECT_EQ(fresh.hammerBooster.freeTime(), 3);
    EXPECT_EQ(fresh.hammerBooster.countDown, 0) << "a stock of 3 starts no countdown";
    EXPECT_FALSE(fresh.hammerBooster.freeTimeChanged.HasListeners());
    EXPECT_FALSE(fresh.CoinChanged.HasListeners());

    const auto loads = Trace::Find("player_load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["source"], "fresh");
    const auto saves = Trace::Find("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["record"], nlohmann::json::parse(kFreshText));
    EXPECT_EQ(saves[0]["stored"], true);
    EXPECT_EQ(saves[0]["backup"], true);
}

TEST_F(PlayerRecord, SaveAndLoadRoundTripAcrossARestart) {
    PlayerData::LoadPlayerData();
    PlayerData::Instance = std::make_shared<PlayerData>(Played());
    PlayerData::Instance->Save();
    // A copy, because Restart empties the slot and a reference into it would dangle.
    const PlayerData saved = *PlayerData::Instance;

    Restart();
    ASSERT_NE(PlayerData::Instance, nullptr);
    ExpectSameStored(*PlayerData::Instance, saved);
    EXPECT_EQ(Trace::Find("player_load").back()["source"], "stored");
    // One save came from the first load, which found nothing stored, and one from the call above;
    // the restart adds none.
    EXPECT_EQ(Trace::Find("save").size(), 2u) << "a good stored record is not saved again";
}

TEST_F(PlayerRecord, ChangesNotSavedAreDroppedByTheNextLoad) {
    PlayerData::LoadPlayerData();
    PlayerData::Instance->SetCoin(PlayerData::Instance->coin() + 100);  // a coin in a lost level
    PlayerData::Instance->MapPlay = PlayerMap(2, 0);                    // a level selection
    // Loading replaces the record in memory with the stored one, so the 100 coins and the selected
    // level 2 are gone.
    PlayerData::LoadPlayerData();  // the home scene starts again before any save
    EXPECT_EQ(PlayerData::Instance->coin(), 0);
    EXPECT_EQ(PlayerData::Instance->MapPlay.level, 0);

    PlayerData::Instance->SetCoin(300);
    PlayerData::Instance->Save();  // any save writes what memory holds
    PlayerData::LoadPlayerData();
    EXPECT_EQ(PlayerData::Instance->coin(), 300);
}

// Ways the stored record can be lost or spoiled while the backup file survives.
TEST_F(PlayerRecord, ADamagedRecordIsRecoveredFromTheBackup) {
    struct Case {
        const char* name;
        // A plain function pointer, which a lambda converts to only when it captures nothing; the
        // folder therefore comes in as an argument.
        void (*spoil)(const fs::path& folder);
        bool keptAside;  // the damaged text (when there is any) is kept in PlayerData.damaged.json
    };
    const Case cases[] = {
        {"cut short",
         [](const fs::path&) { PlayerPrefs::SetString(Const::Player_Data, R"({"hammerBoo)"); },
         true},
        {"not an object", [](const fs::path&) { PlayerPrefs::SetString(Const::Player_Data, "[]"); },
         true},
        {"empty text", [](const fs::path&) { PlayerPrefs::SetString(Const::Player_Data, ""); },
         false},
        {"stored as a number", [](const fs::path&) { PlayerPrefs::SetInt(Const::Player_Data, 7); },
         false},
        {"key removed", [](const fs::path&) { PlayerPrefs::DeleteKey(Const::Player_Data); }, false},
        {"whole store file damaged",
         [](const fs::path& folder) {
             // The store is closed while its file is overwritten and opened afterwards, so it
             // reads the garbage instead of going on with what it had in memory.
             PlayerPrefs::Close();
             WriteFile(folder / engine::kPrefsFileName, "\x01garbage");
             PlayerPrefs::Open(folder);  // starts empty: the key is gone with the file
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder; a file kept by an earlier case would fail those that expect
        // none.
        fs::remove(folder / record_backup::kDamagedFileName);
        PlayerData::Instance = std::make_shared<PlayerData>(Played());
        // Writes the good record to the store and the backup; the spoiling below then touches the
        // store alone.
        PlayerData::Instance->Save();
        const PlayerData saved = *PlayerData::Instance;

        c.spoil(folder);
        PlayerPrefs::Save();
        engine::LogCapture log;
        Restart();

        ASSERT_NE(PlayerData::Instance, nullptr);
        ExpectSameStored(*PlayerData::Instance, saved);
        EXPECT_EQ(Trace::Find("player_load").back()["source"], "backup");
        EXPECT_EQ(StoredOnDisk(folder), saved.ToJsonText()) << "the store holds it again";
        EXPECT_TRUE(log.Contains("restored from its backup"));
        EXPECT_EQ(fs::exists(folder / record_backup::kDamagedFileName), c.keptAside);
    }
}

TEST_F(PlayerRecord, NothingReadableLeftStartsAFreshRecord) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no key
        const char* backup;  // nullptr: no backup file
    };
    const Case cases[] = {
        {"both damaged", "{oops", "{also oops"},
        {"damaged, no backup", "{oops", nullptr},
        {"no record, damaged backup", nullptr, "[1,2]"},
        {"no record, backup not an object", nullptr, R"("_coin")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fresh record the previous case ended with; left in place, it would load as a
        // good one.
        PlayerPrefs::DeleteAll();
        if (c.stored != nullptr) PlayerPrefs::SetString(Const::Player_Data, c.stored);
        PlayerPrefs::Save();
        fs::remove(BackupFile());
        if (c.backup != nullptr) WriteFile(BackupFile(), c.backup);

        engine::LogCapture log;
        Restart();
        ASSERT_NE(PlayerData::Instance, nullptr) << "the screens waiting for it must not hang";
        EXPECT_EQ(PlayerData::Instance->ToJsonText(), kFreshText);
        EXPECT_EQ(StoredOnDisk(folder), kFreshText);
        EXPECT_EQ(ReadFile(BackupFile()), kFreshText);
        EXPECT_EQ(Trace::Find("player_load").back()["source"], "fresh");
        EXPECT_GE(log.Count(spdlog::level::warn), 1u);
    }
}

// A stored record is read member by member: what is absent or cannot be read keeps its initial
// value (with a warning naming it), everything else is the player's progress as saved.
TEST_F(PlayerRecord, AStoredRecordKeepsEveryMemberItCanRead) {
    struct Case {
        const char* name;
        const char* stored;
        const char* warns;  // nullptr: no warning
        int coin;
        int hammer;
        int burn;
        int mapPlay;
        std::vector<PlayerMap> won;
    };
    const std::vector<PlayerMap> won = {{0, 500}, {1, 700}};
    // A member that is absent keeps its default silently, one that can't be read costs a warning.
    // 1e20 and 3e9 are valid JSON numbers but exceed the largest int, 2147483647, so the coins
    // stay 0 and the hammer stock 3. Losing one member spares its neighbours: with _coin at
    // "lots", both won levels are still read.
    const Case cases[] = {
        {"no burnBooster",
         R"({"hammerBooster":{"_freeTime":1,"countDown":9},"_coin":2300,)"
         R"("MapPlay":{"level":2,"coin":0},"playerMap":[{"level":0,"coin":500},{"level":1,"coin":700}]})",
         nullptr, 2300, 1, 3, 2, won},
        {"no MapPlay",
         R"({"hammerBooster":{"_freeTime":1,"countDown":9},"burnBooster":{"_freeTime":0,"countDown":4},)"
         R"("_coin":2300,"playerMap":[{"level":0,"coin":500},{"level":1,"coin":700}]})",
         nullptr, 2300, 1, 0, 0, won},
        {"only the coins", R"({"_coin":800})", nullptr, 800, 3, 3, 0, {}},
        {"an empty object", "{}", nullptr, 0, 3, 3, 0, {}},
        {"unknown members", R"({"Hint":true,"_coin":800,"MapPlay":{"level":1,"stars":3}})", nullptr,
         800, 3, 3, 1, {}},
        {"coins of the wrong type",
         R"({"_coin":"lots","playerMap":[{"level":0,"coin":500},{"level":1,"coin":700}]})", "_coin",
         0, 3, 3, 0, won},
        {"coins past the int range", R"({"_coin":1e20,"burnBooster":{"_freeTime":2}})", "_coin", 0,
         3, 2, 0, {}},
        {"a stock of 3e9", R"({"_coin":10,"hammerBooster":{"_freeTime":3e9}})",
         "hammerBooster._freeTime", 10, 3, 3, 0, {}},
        {"one won level unreadable",
         R"({"_coin":10,"playerMap":[{"level":0,"coin":500},"x",{"level":1,"coin":700}]})",
         "playerMap[1]", 10, 3, 3, 0, won},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString(Const::Player_Data, c.stored);
        PlayerPrefs::Save();
        fs::remove(BackupFile());
        engine::LogCapture log;
        Restart();
        ASSERT_NE(PlayerData::Instance, nullptr);
        const PlayerData& got = *PlayerData::Instance;
        EXPECT_EQ(Trace::Find("player_load").back()["source"], "stored");
        EXPECT_EQ(got.coin(), c.coin);
        EXPECT_EQ(got.hammerBooster.freeTime(), c.hammer);
        EXPECT_EQ(got.burnBooster.freeTime(), c.burn);
        EXPECT_EQ(got.MapPlay.level, c.mapPlay);
        EXPECT_EQ(got.playerMap, c.won);
        if (c.warns == nullptr) {
            EXPECT_EQ(log.Count(spdlog::level::warn), 0u);
        } else {
            EXPECT_EQ(log.Count(spdlog::level::warn), 1u);
            // The warning carries the path of the member, with its place in the list for a won
            // level: "x" is the second entry, hence playerMap[1]. The level after it is still
            // read.
            EXPECT_TRUE(log.Contains(std::string("Player record: ") + c.warns + ":"));
        }
    }
}

TEST_F(PlayerRecord, AGoodRecordRefreshesAMissingOrStaleBackup) {
    PlayerData::Instance = std::make_shared<PlayerData>(Played());
    PlayerData::Instance->Save();
    const std::string text = PlayerData::Instance->ToJsonText();
    // The cast gives both entries the type const char*; a bare nullptr beside a string would leave
    // the list without a single type to deduce.
    for (const char* backup : {static_cast<const char*>(nullptr), "{stale"}) {
        fs::remove(BackupFile());
        if (backup != nullptr) WriteFile(BackupFile(), backup);
        Restart();
        // The loop never calls Save, so the backup is written by the load itself once it has found
        // the stored text good.
        EXPECT_EQ(ReadFile(BackupFile()), text);
    }
}

TEST_F(PlayerRecord, EverySaveIsTracedWithTheWholeRecord) {
    PlayerData record = Played();
    record.Save();
    record.hammerBooster.SetFreeTime(2);
    record.Save();
    const auto saves = Trace::Find("save");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0]["key"], "PlayerData");
    EXPECT_EQ(saves[0]["record"]["hammerBooster"]["_freeTime"], 1);
    EXPECT_EQ(saves[1]["record"]["hammerBooster"]["_freeTime"], 2);
    // Played() set 57, but SetFreeTime(2) restarts the count, and the second save shows it.
    EXPECT_EQ(saves[1]["record"]["hammerBooster"]["countDown"], 180);
}

TEST(PlayerRecordMaps, NextMapIsTheLevelAfterTheLastWin) {
    struct Case {
        std::vector<int> won;
        int next;
    };
    const Case cases[] = {
        {{}, 0},
        {{0}, 1},
        {{0, 1, 2}, 3},
        // Only the last entry counts, not the greatest level.
        {{0, 5, 2}, 3},
    };
    for (const Case& c : cases) {
        PlayerData record;
        for (int level : c.won) record.playerMap.emplace_back(level, 100);
        // The next level is the last entry plus one, or 0 when nothing is won yet; its coins start
        // at 0 and are not taken from the 100 of the last win.
        const PlayerMap next = record.GetNextMap();
        EXPECT_EQ(next.level, c.next) << testing::PrintToString(c.won);
        EXPECT_EQ(next.coin, 0);
    }
}

TEST(PlayerRecordMaps, EarlyPassLooksAtTheLastWin) {
    struct Case {
        std::vector<int> won;
        int level;
        bool passed;
    };
    // Passed means the level is not above the last entry. {4} counts level 0 as passed though it
    // has no entry of its own, and an empty list passes neither level 0 nor -1.
    const Case cases[] = {
        {{}, 0, false},
        {{}, -1, false},
        {{0, 1, 2, 3, 4}, 4, true},
        {{0, 1, 2, 3, 4}, 2, true},
        {{0, 1, 2, 3, 4}, 5, false},
        {{4}, 0, true},
    };
    for (const Case& c : cases) {
        PlayerData record;
        for (int level : c.won) record.playerMap.emplace_back(level, 100);
        EXPECT_EQ(record.CheckMapEarlyPass(c.level), c.passed)
            << testing::PrintToString(c.won) << " level " << c.level;
    }
}

TEST(PlayerRecordMaps, PlayerMapSteps) {
    PlayerMap map(3, 400);
    EXPECT_EQ(map.GetPreviousLevel(), 2);
    EXPECT_EQ(map.level, 3) << "GetPreviousLevel changes nothing";
    map.NextLevel();
    EXPECT_EQ(map.ToInt(), 4);
    map.PreviousLevel();
    map.PreviousLevel();
    EXPECT_EQ(map.ToInt(), 2);
    EXPECT_EQ(map.coin, 400);
    EXPECT_EQ(PlayerMap(), PlayerMap(0, 0));
}

TEST(PlayerRecordCoins, CoinChangedReportsEachChange) {
    PlayerData record;
    std::vector<int> told;
    // Listeners get the difference, not the new total: 0 to 100 and 100 to 200 tell 100 each,
    // setting 200 again tells 0, and 200 to 50 tells -150. The id returned here is what Remove
    // needs, and it works once.
    const auto id = record.CoinChanged.Add([&](int amount) { told.push_back(amount); });
    record.SetCoin(record.coin() + 100);
    record.SetCoin(record.coin() + 100);
    record.SetCoin(200);  // same value: a change of 0
    record.SetCoin(50);
    EXPECT_EQ(told, (std::vector<int>{100, 100, 0, -150}));
    EXPECT_EQ(record.coin(), 50);

    EXPECT_TRUE(record.CoinChanged.Remove(id));
    EXPECT_FALSE(record.CoinChanged.Remove(id));
    record.SetCoin(0);
    EXPECT_EQ(told.size(), 4u) << "a removed listener hears nothing";
}

TEST(PlayerRecordCoins, TheTotalSaturatesInsteadOfWrapping) {
    struct Case {
        int total;
        int add;
        int after;
        int told;
    };
    // From INT_MAX - 50, adding 100 stops at INT_MAX, so 50 is told; at INT_MAX nothing more fits
    // and 0 is told. The lower end works alike: INT_MIN + 10 less 100 stops at INT_MIN and tells
    // -10.
    const Case cases[] = {
        {1200, 100, 1300, 100},
        {INT_MAX - 50, 100, INT_MAX, 50},
        {INT_MAX, 100, INT_MAX, 0},
        {INT_MIN + 10, -100, INT_MIN, -10},
    };
    for (const Case& c : cases) {
        PlayerData record;
        record.SetCoin(c.total);
        std::vector<int> told;
        record.CoinChanged.Add([&told](int change) { told.push_back(change); });
        record.AddCoin(c.add);
        EXPECT_EQ(record.coin(), c.after) << c.total << " + " << c.add;
        EXPECT_EQ(told, std::vector<int>{c.told}) << c.total << " + " << c.add;
    }
    // A change too large for an int (an edited record) is told as far as it goes.
    PlayerData record;
    record.SetCoin(INT_MIN);
    std::vector<int> told;
    record.CoinChanged.Add([&told](int change) { told.push_back(change); });
    // The true difference is 4294967295, about twice what an int can hold, so the listener is told
    // INT_MAX.
    record.SetCoin(INT_MAX);
    EXPECT_EQ(told, std::vector<int>{INT_MAX});
}

TEST(PlayerRecordMaps, TheLastLevelOfTheIntRangeHasNoNextLevel) {
    PlayerData record;
    record.playerMap.emplace_back(INT_MAX, 100);
    // INT_MAX + 1 would overflow, which is undefined for int, so the level stays where it is.
    EXPECT_EQ(record.GetNextMap().level, INT_MAX);
}

TEST(PlayerRecordCoins, AListenerMayRemoveItselfWhileTold) {
    PlayerData record;
    int first = 0;
    int second = 0;
    // Declared before the listener that captures it by reference; Add fills it in before the first
    // change is told, so the listener finds its own id.
    IntEventList::Id self = 0;
    self = record.CoinChanged.Add([&](int) {
        ++first;
        record.CoinChanged.Remove(self);
    });
    record.CoinChanged.Add([&](int) { ++second; });
    record.SetCoin(100);
    record.SetCoin(200);
    // Removing itself during the first change must not make the second listener miss that change
    // or the next one, hence 1 call against 2.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(PlayerRecordBoosters, SettingTheStockRestartsTheCountdownAtTwoOrLess) {
    struct Case {
        int from;
        int to;
        int countDownBefore;
        int countDownAfter;
    };
    // A set to 2 or less restarts the count whether the stock rises or falls: 0 to 1 gives 180, as
    // does 2 to 1 with 57 s left. A set to 3 leaves the count alone, so 12 stays 12. A stock of -1
    // is accepted and counts as empty.
    const Case cases[] = {
        {3, 2, 0, 180}, {2, 1, 57, 180}, {0, 1, 0, 180},
        {2, 3, 12, 12}, {3, 3, 0, 0},    {1, -1, 5, 180},
    };
    for (const Case& c : cases) {
        BoosterSave booster;
        booster.SetFreeTime(c.from);
        // Assigned after SetFreeTime, which would put 180 over it for a starting stock of 2 or
        // less.
        booster.countDown = c.countDownBefore;
        std::vector<int> told;
        booster.freeTimeChanged.Add([&](int amount) { told.push_back(amount); });
        booster.SetFreeTime(c.to);
        EXPECT_EQ(booster.countDown, c.countDownAfter) << c.from << " -> " << c.to;
        EXPECT_EQ(told, std::vector<int>{c.to - c.from}) << c.from << " -> " << c.to;
        EXPECT_EQ(booster.UsingBooster(), c.to > 0);
    }
}

TEST(PlayerRecordBoosters, OnlyTheTwoStoredFieldsAreWritten) {
    BoosterSave booster;
    booster.SetFreeTime(1);
    // The flag and the listener live in memory only; both are set here so that writing either of
    // them would change the text.
    booster.isBoosterCounting = true;
    booster.freeTimeChanged.Add([](int) {});
    EXPECT_EQ(engine::ToJson(booster), R"({"_freeTime":1,"countDown":180})");
}

}  // namespace
