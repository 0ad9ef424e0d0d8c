/*
 * Converts small records to JSON and back through the fields that ENGINE_JSON_FIELDS lists for
 * them. ToJson writes a record; FromJson reads all of a text or changes nothing; FromJsonKeeping
 * reads what it can and lists the rest. Both readers work on a record that already holds values,
 * so the tests fill it first and then check what was replaced and what stayed. Errors and skipped
 * entries name the place by a path such as "playerMap[1].level".
 */
#include "engine/prefs/json_fields.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Stored as its number, so Mood::alert is written as 1.
enum class Mood { calm = 0, alert = 1, chasing = 2 };

struct Charge {
    // Not zero, so a field that kept its default can be told from one that was cleared.
    int _freeTime = 3;
    int countDown = 0;
};
ENGINE_JSON_FIELDS(Charge, _freeTime, countDown)

struct Stage {
    int level = 0;
    int coin = 0;
};
ENGINE_JSON_FIELDS(Stage, level, coin)

// Field order deliberately not alphabetical, so a sorted writer would be caught.
struct Record {
    Charge zeta;
    Charge alpha;
    int _coin = 0;
    Stage MapPlay;
    std::vector<Stage> playerMap;
};
ENGINE_JSON_FIELDS(Record, zeta, alpha, _coin, MapPlay, playerMap)

struct Mixed {
    // One field for each kind of value the conversion handles, including a list of lists.
    std::string name = "guard";
    bool awake = true;
    float speed = 0.1f;
    double range = 2.5;
    Mood mood = Mood::alert;
    std::vector<int> route;
    std::vector<std::vector<Stage>> waves;
    std::vector<float> turns;
};
ENGINE_JSON_FIELDS(Mixed, name, awake, speed, range, mood, route, waves, turns)

class Wallet {
public:
    int coin() const { return _coin; }
    void SetCoin(int value) { _coin = value; }
    // Used inside the class, this form lets the conversion reach the private _coin.
    ENGINE_JSON_FIELDS_FRIEND(Wallet, _coin)

private:
    int _coin = 7;
};

TEST(PrefsJsonFields, WritesFieldsInDeclarationOrderCompact) {
    Record fresh;
    EXPECT_EQ(engine::ToJson(fresh),
              R"({"zeta":{"_freeTime":3,"countDown":0},"alpha":{"_freeTime":3,"countDown":0},)"
              R"("_coin":0,"MapPlay":{"level":0,"coin":0},"playerMap":[]})");

    fresh._coin = 1200;
    fresh.playerMap = {{0, 300}, {1, 500}};
    EXPECT_EQ(engine::ToJson(fresh),
              R"({"zeta":{"_freeTime":3,"countDown":0},"alpha":{"_freeTime":3,"countDown":0},)"
              R"("_coin":1200,"MapPlay":{"level":0,"coin":0},)"
              R"("playerMap":[{"level":0,"coin":300},{"level":1,"coin":500}]})");
}

TEST(PrefsJsonFields, WritesEveryFieldKindReadably) {
    Mixed m;
    m.route = {1, -2};
    // The second wave is empty and must still be written, as [].
    m.waves = {{{4, 1}}, {}};
    // Floats are written in their short form: 0.3f as 0.3 and not as the longer double value
    // nearest to it, and -1.0f keeps its ".0".
    m.turns = {0.3f, -1.0f};
    EXPECT_EQ(engine::ToJson(m),
              R"({"name":"guard","awake":true,"speed":0.1,"range":2.5,"mood":1,)"
              R"("route":[1,-2],"waves":[[{"level":4,"coin":1}],[]],"turns":[0.3,-1.0]})");
}

TEST(PrefsJsonFields, RoundTripsNestedRecordsAndVectors) {
    Mixed m;
    // Has quotes, which must be escaped in the text, and a character of two bytes in UTF-8.
    m.name = "ninja \"n\" \xC3\xA9";
    m.awake = false;
    m.speed = 3.25f;
    m.mood = Mood::chasing;
    m.route = {5, 6, 7};
    m.waves = {{{1, 100}, {2, 200}}, {{3, 300}}};

    Mixed back;
    back.route = {99};  // a vector present in the text replaces what was there
    std::string error;
    ASSERT_TRUE(engine::FromJson(engine::ToJson(m), back, &error)) << error;
    EXPECT_EQ(back.name, m.name);
    EXPECT_FALSE(back.awake);
    EXPECT_FLOAT_EQ(back.speed, 3.25f);
    EXPECT_EQ(back.mood, Mood::chasing);
    EXPECT_EQ(back.route, (std::vector<int>{5, 6, 7}));
    ASSERT_EQ(back.waves.size(), 2u);
    ASSERT_EQ(back.waves[0].size(), 2u);
    EXPECT_EQ(back.waves[0][1].level, 2);
    EXPECT_EQ(back.waves[0][1].coin, 200);
    EXPECT_EQ(back.waves[1][0].coin, 300);
}

TEST(PrefsJsonFields, IgnoresUnknownAndKeepsAbsentMembers) {
    Record r;
    // Neither this nor the 17 below is a default, so a reader that reset absent members would be
    // noticed.
    r._coin = 42;
    r.alpha.countDown = 17;
    // Members in a different order, unknown members at both levels, "alpha.countDown" and
    // "_coin" absent.
    const char* text = R"({"playerMap":[{"coin":9,"level":2,"extra":[1]}],"bonus":{"x":1},)"
                       R"("alpha":{"_freeTime":1,"unknown":null},"zeta":{}})";
    std::string error;
    ASSERT_TRUE(engine::FromJson(text, r, &error)) << error;
    EXPECT_EQ(r._coin, 42);
    EXPECT_EQ(r.alpha._freeTime, 1);
    EXPECT_EQ(r.alpha.countDown, 17);
    // An empty object for zeta changes none of its fields, so the default 3 stays.
    EXPECT_EQ(r.zeta._freeTime, 3);
    ASSERT_EQ(r.playerMap.size(), 1u);
    EXPECT_EQ(r.playerMap[0].level, 2);
    EXPECT_EQ(r.playerMap[0].coin, 9);
}

TEST(PrefsJsonFields, ReadsPrivateFieldsThroughFriend) {
    Wallet w;
    EXPECT_EQ(engine::ToJson(w), R"({"_coin":7})");
    ASSERT_TRUE(engine::FromJson(R"({"_coin":250})", w));
    EXPECT_EQ(w.coin(), 250);
}

TEST(PrefsJsonFields, RejectsBadTextAndLeavesRecordUntouched) {
    struct Case {
        const char* text;
        const char* errorMentions;
    };
    // The second column is a part of the expected error: "parse" for broken JSON, "object" for
    // sound JSON whose outermost value is not an object, otherwise the path of the field that
    // could not be read.
    const Case cases[] = {
        {"", "parse"},
        {"not json", "parse"},
        {R"({"_coin":1)", "parse"},
        {"[1,2]", "object"},
        {"12", "object"},
        {"null", "object"},
        {R"({"_coin":"12"})", "_coin"},
        {R"({"_coin":null})", "_coin"},
        {R"({"_coin":true})", "_coin"},
        {R"({"_coin":5,"MapPlay":{"level":"x"}})", "MapPlay.level"},
        {R"({"MapPlay":[0,0]})", "MapPlay"},
        {R"({"playerMap":{"level":1}})", "playerMap"},
        {R"({"playerMap":[{"level":1},{"coin":[]}]})", "playerMap"},
        {R"({"alpha":{"_freeTime":3},"zeta":{"countDown":"soon"}})", "zeta.countDown"},
        // Numbers an int cannot hold exactly: converting them would be undefined behaviour.
        {R"({"_coin":1e20})", "_coin"},
        {R"({"_coin":3e9})", "_coin"},
        {R"({"_coin":3000000000})", "_coin"},
        {R"({"_coin":-3000000000})", "_coin"},
        {R"({"_coin":18446744073709551615})", "_coin"},
        {R"({"_coin":2.5})", "_coin"},
        {R"({"_coin":-1e308})", "_coin"},
        {R"({"playerMap":[{"level":0},{"level":1e10}]})", "playerMap[1].level"},
    };
    for (const Case& c : cases) {
        Record r;
        r._coin = 77;
        r.alpha._freeTime = 1;
        r.playerMap = {{4, 400}};
        std::string error;
        EXPECT_FALSE(engine::FromJson(c.text, r, &error)) << c.text;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos)
            << "text " << c.text << " gave error: " << error;
        // Holds even where a good value comes before the bad one: in the text with "_coin":5 and a
        // wrong MapPlay.level, the 5 must not reach the record.
        EXPECT_EQ(r._coin, 77) << c.text;
        EXPECT_EQ(r.alpha._freeTime, 1) << c.text;
        ASSERT_EQ(r.playerMap.size(), 1u) << c.text;
        EXPECT_EQ(r.playerMap[0].coin, 400) << c.text;
    }
}

TEST(PrefsJsonFields, ReadsEveryNumberThatIsExactlyItsFieldsKind) {
    struct Case {
        const char* text;
        int coin;
    };
    // The first two are the largest and smallest 32-bit int. The others show that the value
    // decides and not the spelling: 3.0 and 1e2 are whole numbers and are taken, while 2.5 is
    // refused in the test above.
    const Case cases[] = {
        {R"({"_coin":2147483647})", 2147483647},
        {R"({"_coin":-2147483648})", -2147483648},
        {R"({"_coin":3.0})", 3},
        {R"({"_coin":1e2})", 100},
        {R"({"_coin":-0.0})", 0},
    };
    for (const Case& c : cases) {
        Record r;
        std::string error;
        EXPECT_TRUE(engine::FromJson(c.text, r, &error)) << c.text << ": " << error;
        EXPECT_EQ(r._coin, c.coin) << c.text;
    }
    Mixed m;
    // The largest float is about 3.4e38.
    EXPECT_FALSE(engine::FromJson(R"({"speed":1e300})", m)) << "too large for a float";
    // This is 2^32 + 1: cut down to 32 bits it would become 1 and pass for Mood::alert.
    EXPECT_FALSE(engine::FromJson(R"({"mood":4294967297})", m)) << "too large for the enum";
    // One bad entry refuses the whole text here, whereas FromJsonKeeping drops just the entry.
    EXPECT_FALSE(engine::FromJson(R"({"route":[1,2.5]})", m));
}

// Stored progress keeps every member it can: one bad member, or one bad entry of a list, costs
// that member or entry only, and each loss is named.
TEST(PrefsJsonFields, KeepingReaderPassesOverWhatItCannotRead) {
    struct Case {
        const char* name;
        const char* text;
        int coin;
        int alphaFreeTime;
        std::vector<Stage> playerMap;
        std::vector<std::string> skipped;  // each names its member
    };
    // What each record's list holds at the start. It must still be there when the text has no
    // playerMap or one that is not a list.
    const std::vector<Stage> before = {{4, 400}};
    // In the case with the entry 7, that entry is dropped and its neighbours move together, giving
    // {0, 5} and {2, 0}; the skipped path playerMap[1] counts places in the text, not in the
    // result. List entries start from a new Stage: an unreadable coin becomes 0, not the 400 of
    // the old entry. Skipped members come in the record's field order, so alpha._freeTime stands
    // before _coin although the text has them the other way round.
    const Case cases[] = {
        {"everything readable", R"({"_coin":5,"alpha":{"_freeTime":2}})", 5, 2, before, {}},
        {"a member of the wrong type",
         R"({"_coin":"lots","alpha":{"_freeTime":2}})",
         77,
         2,
         before,
         {"_coin"}},
        {"a number out of range",
         R"({"_coin":1e20,"alpha":{"_freeTime":3e9}})",
         77,
         1,
         before,
         {"alpha._freeTime", "_coin"}},
        {"a nested record of the wrong type",
         R"({"alpha":[1],"_coin":9})",
         9,
         1,
         before,
         {"alpha"}},
        {"one bad list entry",
         R"({"playerMap":[{"level":0,"coin":5},7,{"level":2}]})",
         77,
         1,
         {{0, 5}, {2, 0}},
         {"playerMap[1]"}},
        {"a bad member inside a list entry",
         R"({"playerMap":[{"level":1,"coin":null}]})",
         77,
         1,
         {{1, 0}},
         {"playerMap[0].coin"}},
        {"a list of the wrong type",
         R"({"playerMap":"none","_coin":1})",
         1,
         1,
         before,
         {"playerMap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        r._coin = 77;
        r.alpha._freeTime = 1;
        r.playerMap = before;
        std::vector<std::string> skipped;
        std::string error;
        ASSERT_TRUE(engine::FromJsonKeeping(c.text, r, skipped, &error)) << error;
        EXPECT_EQ(r._coin, c.coin);
        EXPECT_EQ(r.alpha._freeTime, c.alphaFreeTime);
        ASSERT_EQ(r.playerMap.size(), c.playerMap.size());
        for (size_t i = 0; i < c.playerMap.size(); ++i) {
            EXPECT_EQ(r.playerMap[i].level, c.playerMap[i].level) << i;
            EXPECT_EQ(r.playerMap[i].coin, c.playerMap[i].coin) << i;
        }
        // Has to stop the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(skipped.size(), c.skipped.size()) << testing::PrintToString(skipped);
        for (size_t i = 0; i < skipped.size(); ++i) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the entry begins with the path and a colon. The reason after it is left
            // open.
            EXPECT_EQ(skipped[i].rfind(c.skipped[i] + ":", 0), 0u) << "[" << skipped[i] << "]";
        }
    }
    // With broken JSON, or an outermost value that is not an object, there are no members to keep,
    // so this reader fails as well.
    for (const char* text : {"", "[1]", "{\"_coin\":", "7"}) {
        Record r;
        std::vector<std::string> skipped;
        EXPECT_FALSE(engine::FromJsonKeeping(text, r, skipped)) << text;
    }
}

TEST(PrefsJsonFields, WritesStrayBytesWithoutThrowing) {
    Mixed m;
    // The byte 0xFF never occurs in UTF-8. It is written as the replacement character U+FFFD,
    // whose three bytes EF BF BD are looked for below.
    m.name = "ab\xff";
    const std::string text = engine::ToJson(m);
    EXPECT_NE(text.find("\"name\":\"ab\xEF\xBF\xBD\""), std::string::npos) << text;
}

TEST(PrefsJsonFields, BoolFieldRejectsNumber) {
    Mixed m;
    // A 0 is not taken for false, and the refused text leaves awake at its default, true.
    EXPECT_FALSE(engine::FromJson(R"({"awake":0})", m));
    EXPECT_TRUE(m.awake);
    // A float field is less strict about form: the whole number 2 is read as 2.0.
    EXPECT_TRUE(engine::FromJson(R"({"awake":false,"speed":2})", m));
    EXPECT_FALSE(m.awake);
    EXPECT_FLOAT_EQ(m.speed, 2.0f);
}

}  // namespace
