/*
 * Checks how the service settings are read. Parse turns text into settings or an error, while Load
 * takes a path, falls back to defaults when the file is missing and lets an environment variable
 * supply the attribution key. File names have to be plain names that stay inside the data folder
 * and do not clash with the game's own files.
 */
#include "services/services_config.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace {

TEST(ServicesSettings, ParsesWhatItCanUseAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* analyticsFile;
        const char* key;
    };
    // Missing keys keep their defaults and unknown ones are ignored, but one value of the wrong
    // type, such as a number for the key, refuses the whole text. The last row shows that the
    // log's names are matched with their ending: nightshift.jsonl is accepted where nightshift.log
    // is not.
    const Case cases[] = {
        {"{}", true, "analytics.jsonl", ""},
        {R"({"analytics":{"file":"a.jsonl"},"attribution":{"developerKey":"K"}})", true, "a.jsonl",
         "K"},
        {R"({"unknown":1,"analytics":{"other":true}})", true, "analytics.jsonl", ""},
        {R"({"analytics":{"file":"../../etc/x"}})", false, "", ""},
        {R"({"analytics":{"file":"/tmp/x"}})", false, "", ""},
        {R"({"attribution":{"file":".."}})", false, "", ""},
        {R"({"attribution":{"file":""}})", false, "", ""},
        {R"({"attribution":{"developerKey":12}})", false, "", ""},
        {R"({"ads":null})", false, "", ""},
        {"not json", false, "", ""},
        // The game's own files in the data folder: event lines would damage them.
        {R"({"analytics":{"file":"prefs.json"}})", false, "", ""},
        {R"({"analytics":{"file":"prefs.json.tmp"}})", false, "", ""},
        {R"({"attribution":{"file":"PlayerData.backup.json"}})", false, "", ""},
        {R"({"attribution":{"file":"PlayerData.damaged.json"}})", false, "", ""},
        {R"({"analytics":{"file":"nightshift.log"}})", false, "", ""},
        {R"({"analytics":{"file":"nightshift.1.log"}})", false, "", ""},
        {R"({"analytics":{"file":"nightshift.jsonl"}})", true, "nightshift.jsonl", ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ServicesConfig::Parse(c.text);
        ASSERT_EQ(parsed.IsOk(), c.ok) << c.text << ": " << parsed.Error();
        // A refused text has no settings to look at, so the last two columns of those rows are
        // unused.
        if (!c.ok) continue;
        EXPECT_EQ(parsed->analytics.file, c.analyticsFile) << c.text;
        EXPECT_EQ(parsed->attribution.developerKey, c.key) << c.text;
    }
}

// The parser's own message quotes what it read last, which may be part of a key: only where
// the text goes wrong is said.
TEST(ServicesSettings, ABrokenFileIsReportedByLineAndColumnWithoutItsText) {
    struct Case {
        const char* name;
        const char* text;
        const char* where;
    };
    // Columns count from 1 and name the character where reading failed. In the first case the text
    // before the key takes 21 columns and SECRETabc nine more, so the line break is column 31. In
    // the last case the text ends at column 25 and the error points one past it.
    const Case cases[] = {
        {"a line break inside a key", "{\n  \"ads\": {\"sdkKey\": \"SECRETabc\nSECRETdef\"}\n}",
         "line 2, column 31"},
        {"a bad escape inside a key", "{\"ads\": {\"sdkKey\": \"SECRET\\q\"}}",
         "line 1, column 28"},
        {"cut short inside a key", "{\n\"ads\": {\"sdkKey\": \"SECRET", "line 2, column 26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ServicesConfig::Parse(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.Error().find("SECRET"), std::string::npos) << parsed.Error();
        EXPECT_NE(parsed.Error().find(c.where), std::string::npos) << parsed.Error();
    }
}

TEST(ServicesSettings, TheShippedFileParsesAndHoldsNoKeys) {
    const auto config =
        ServicesConfig::Load(std::string(NIGHTSHIFT_SOURCE_DIR) + "/config/services.json");
    // The file is also opened directly, because Load answers a missing file with defaults and the
    // checks below would then pass without it.
    std::ifstream in(std::string(NIGHTSHIFT_SOURCE_DIR) + "/config/services.json");
    ASSERT_TRUE(in) << "config/services.json is shipped";
    EXPECT_EQ(config.analytics.file, "analytics.jsonl");
    EXPECT_EQ(config.attribution.file, "attribution.jsonl");
    // A key set in the environment replaces the one from the file, so the file's own value can be
    // checked only when the variable is unset.
    if (std::getenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY") == nullptr) {
        EXPECT_EQ(config.attribution.developerKey, "");
    }
    EXPECT_EQ(config.ads.sdkKey, "");
}

TEST(ServicesSettings, AMissingFileGivesDefaultsAndTheEnvironmentKeyWins) {
    const char* saved = std::getenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY");
    // The text is copied before setenv, which may invalidate what getenv returned. Afterwards the
    // old pointer is only compared with null, which tells an unset variable from an empty one when
    // the state is put back.
    const std::string keep = saved != nullptr ? saved : "";
    setenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY", "FromTheEnvironment0123", 1);
    const auto config = ServicesConfig::Load("/nonexistent/services.json");
    EXPECT_EQ(config.attribution.developerKey, "FromTheEnvironment0123");
    EXPECT_EQ(config.analytics.file, "analytics.jsonl");
    if (saved != nullptr) {
        setenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY", keep.c_str(), 1);
    } else {
        unsetenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY");
    }
}

}  // namespace
