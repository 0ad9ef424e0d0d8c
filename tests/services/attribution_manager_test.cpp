/*
 * Checks which event names the attribution sender produces for each kind of ad moment, that it
 * starts its service once, and that a single sender lives on across scene loads. A recording fake
 * usually stands behind it; the file test installs none and reads attribution.jsonl back instead.
 * The developer key goes from ServicesConfig to the service, and two tests search the output for
 * its text. Settings and service are put in place before _this() is first called, and a Step then
 * lets the sender start.
 */
#include "services/attribution_manager.hpp"
#include "support/files.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "services/services_fixture.hpp"

namespace {

using Names = std::vector<std::string>;

class AttributionSender : public ServicesTest {};

TEST_F(AttributionSender, AttributionKindsSendTheirEventsInOrder) {
    auto fake = std::make_shared<FakeAttribution>();
    AttributionManager::UseService(fake);
    AttributionManager* sender = AttributionManager::_this();
    Step();
    struct Case {
        AttributionType type;
        Names sent;
    };
    // Kinds for an ad that was shown send two names, the revenue first and then their own. The
    // eligible and called kinds send just their own name, and af_ad_revenue passed by itself sends
    // nothing.
    const Case cases[] = {
        {AttributionType::show_banner, {"af_ad_revenue", "show_banner"}},
        {AttributionType::af_ad_revenue, {}},
        {AttributionType::af_inters_ad_eligible, {"af_inters_ad_eligible"}},
        {AttributionType::af_inters_api_called, {"af_inters_api_called"}},
        {AttributionType::af_inters_displayed, {"af_ad_revenue", "af_inters_displayed"}},
        {AttributionType::af_rewarded_ad_eligible, {"af_rewarded_ad_eligible"}},
        {AttributionType::af_rewarded_api_called, {"af_rewarded_api_called"}},
        {AttributionType::af_rewarded_ad_displayed, {"af_ad_revenue", "af_rewarded_ad_displayed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        fake->sent.clear();
        const std::size_t mark = Trace::lines().size();
        sender->SentEvent(c.type);
        EXPECT_EQ(fake->sent, c.sent);
        Names traced;
        // The first 12 characters of each listed call are cut off and the rest must equal the bare
        // event name. If the text that ServiceCalls puts in front changes length, this number has
        // to change with it.
        for (const auto& call : ServiceCalls(mark)) traced.push_back(call.substr(12));
        EXPECT_EQ(traced, c.sent);
    }
}

TEST_F(AttributionSender, AttributionStartsOnceWithTheKeyAndNoAppId) {
    ServicesConfig config;
    // The key has the form the sender accepts without complaint: 22 letters and digits.
    config.attribution.developerKey = "A1b2C3d4E5f6G7h8I9j0KL";
    ServicesConfig::SetCurrent(config);
    auto fake = std::make_shared<FakeAttribution>();
    AttributionManager::UseService(fake);
    AttributionManager::_this();
    // Three frames are stepped so that a start repeated on each update would show up as a count
    // above 1.
    Step(3);
    EXPECT_EQ(fake->starts, 1);
    EXPECT_EQ(fake->key, "A1b2C3d4E5f6G7h8I9j0KL");
    EXPECT_EQ(fake->appId, "");
}

TEST_F(AttributionSender, AttributionKeepsOneSenderAcrossSceneLoads) {
    auto fake = std::make_shared<FakeAttribution>();
    AttributionManager::UseService(fake);
    engine::SceneManager::Register("Other", [] {
        // A scene that brings its own copy, as every scene holding the sender does.
        engine::GameObject::Create("copy")->AddComponent<AttributionManager>();
    });
    AttributionManager* first = AttributionManager::_this();
    Step();
    engine::SceneManager::LoadScene("Other");
    // These frames let the new scene load and its extra sender remove itself.
    Step(2);
    EXPECT_EQ(AttributionManager::_this(), first) << "the first sender survives the load";
    EXPECT_EQ(engine::GameObject::Find("copy"), nullptr) << "the copy destroyed itself";
    EXPECT_EQ(fake->starts, 1) << "the copy started nothing";
    first->SentEvent(AttributionType::af_rewarded_api_called);
    EXPECT_EQ(fake->sent, Names{"af_rewarded_api_called"});
    // The scene registry is shared by the whole process, so "Other" is taken out again before the
    // next test.
    engine::SceneManager::ClearRegistry();
}

TEST_F(AttributionSender, AttributionFileHasOneLinePerEventAndNeverTheKey) {
    const std::string key = "Zz9Yy8Xx7Ww6Vv5Uu4Tt3S";
    ServicesConfig config;
    config.attribution.developerKey = key;
    ServicesConfig::SetCurrent(config);
    // Capturing starts before the sender exists, so messages written while it starts are searched
    // for the key as well.
    engine::LogCapture log;
    AttributionManager* sender = AttributionManager::_this();
    Step();
    sender->SentEvent(AttributionType::af_inters_displayed);
    sender->SentEvent(AttributionType::af_inters_ad_eligible);

    const auto lines = ReadLines(folder / "attribution.jsonl");
    // One line for the start, two for the displayed interstitial and one for the eligible one make
    // four.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["started"], true);
    // The file tells only whether a key was set, as a flag, which is enough to spot a missing one.
    EXPECT_EQ(lines[0]["developer_key_set"], true);
    EXPECT_EQ(lines[1]["event"], "af_ad_revenue");
    EXPECT_EQ(lines[2]["event"], "af_inters_displayed");
    EXPECT_EQ(lines[3]["event"], "af_inters_ad_eligible");
    for (const auto& line : lines)
        EXPECT_EQ(line.value("values", nlohmann::json::object()), nlohmann::json::object());

    // The file is searched as raw text and not field by field, so the key would be found wherever
    // it was written.
    EXPECT_EQ(ReadFile(folder / "attribution.jsonl").find(key), std::string::npos);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(key), std::string::npos);
    for (const auto& line : Trace::lines()) EXPECT_EQ(line.find(key), std::string::npos);
}

TEST_F(AttributionSender, AMalformedKeyIsNamedButNotShown) {
    ServicesConfig config;
    // Wrong in both ways: it has 10 characters instead of 22, and it contains a dash and an
    // exclamation mark.
    config.attribution.developerKey = "short-key!";
    ServicesConfig::SetCurrent(config);
    AttributionManager::UseService(std::make_shared<FakeAttribution>());
    engine::LogCapture log;
    AttributionManager::_this();
    Step();
    EXPECT_TRUE(log.Contains("developer key is not 22 letters and digits"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("short-key!"), std::string::npos);
}

}  // namespace
