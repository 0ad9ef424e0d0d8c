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
    };
    for (const Case& c : cases) {
        const auto parsed = ServicesConfig::Parse(c.text);
        ASSERT_EQ(parsed.IsOk(), c.ok) << c.text << ": " << parsed.Error();
        if (!c.ok) continue;
        EXPECT_EQ(parsed->analytics.file, c.analyticsFile) << c.text;
        EXPECT_EQ(parsed->attribution.developerKey, c.key) << c.text;
    }
}

TEST(ServicesSettings, TheShippedFileParsesAndHoldsNoKeys) {
    const auto config =
        ServicesConfig::Load(std::string(NIGHTSHIFT_SOURCE_DIR) + "/config/services.json");
    std::ifstream in(std::string(NIGHTSHIFT_SOURCE_DIR) + "/config/services.json");
    ASSERT_TRUE(in) << "config/services.json is shipped";
    EXPECT_EQ(config.analytics.file, "analytics.jsonl");
    EXPECT_EQ(config.attribution.file, "attribution.jsonl");
    if (std::getenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY") == nullptr) {
        EXPECT_EQ(config.attribution.developerKey, "");
    }
    EXPECT_EQ(config.ads.sdkKey, "");
}

TEST(ServicesSettings, AMissingFileGivesDefaultsAndTheEnvironmentKeyWins) {
    const char* saved = std::getenv("NIGHTSHIFT_ATTRIBUTION_DEV_KEY");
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
