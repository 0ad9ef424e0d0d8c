/*
 * Checks the small shared helpers. The text helpers and the wait cache are called directly, with
 * no engine running in the test. The singleton tests use the engine fixture, because instances
 * live on scene objects: one is made on demand, one placed by hand takes over from it, and an
 * object marked to be kept outlives a scene load. Destroying and loading are each followed by a
 * frame before the result is looked at.
 */
#include "common/optimizer.hpp"
#include "common/singleton.hpp"
#include "common/wait_for_cache.hpp"
#include "support/engine_fixture.hpp"

namespace {

TEST(OptimizerTime, ClockTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "00:00"},   {5, "00:05"},   {59, "00:59"},   {60, "01:00"},    {240, "04:00"},
        {599, "09:59"}, {600, "10:00"}, {3599, "59:59"}, {6000, "100:00"},
    };
    // Minutes are not carried into hours and may take three digits: 6000 s is 100 x 60, so
    // "100:00".
    for (auto [seconds, text] : cases) {
        EXPECT_EQ(Optimizer::SecondToTimeString(seconds), text) << "for " << seconds << " s";
    }
}

TEST(OptimizerJoin, JoinsTextsAndIntegers) {
    EXPECT_EQ(Optimizer::JoinString({}), "");
    EXPECT_EQ(Optimizer::JoinString({"0", 7}), "07");
    EXPECT_EQ(Optimizer::JoinString({"MapConfig/", std::string("abc")}), "MapConfig/abc");
    // Nothing is put between the parts; the dash is the sign of -3.
    EXPECT_EQ(Optimizer::JoinString({12, -3, "x"}), "12-3x");
}

TEST(WaitCache, SameDurationSharesOneObject) {
    auto& a = WaitForCache::Instance().Wait(0.5f);
    auto& b = WaitForCache::Instance().Wait(0.5f);
    // The duration must match exactly: 0.00001 s more gets an object of its own, not a rounded
    // neighbour.
    auto& c = WaitForCache::Instance().Wait(0.50001f);
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_FLOAT_EQ(c.seconds(), 0.50001f);
}

class Pooled : public SingletonComponent<Pooled> {};

class SingletonComponentTest : public EngineTest {};

TEST_F(SingletonComponentTest, InstanceCreatesOneNamedObjectOnDemand) {
    EXPECT_FALSE(Pooled::Exists());
    // Two calls to Instance() may add only one object to the scene.
    size_t before = engine::Scene::Get().objects().size();
    Pooled* first = Pooled::Instance();
    Pooled* second = Pooled::Instance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(engine::Scene::Get().objects().size(), before + 1);
    EXPECT_EQ(first->gameObject().name(), "Pooled");
    EXPECT_FALSE(first->preInstantiate);
    EXPECT_TRUE(Pooled::Exists());
    engine::GameObject::Destroy(&first->gameObject());
    Step();
    EXPECT_FALSE(Pooled::Exists());
}

TEST_F(SingletonComponentTest, PlacedInstanceReplacesTheStoredOne) {
    Pooled* made = Pooled::Instance();
    auto* placed = engine::GameObject::Create("placed");
    {
        engine::BuildScope scope;  // as a scene set-up would place it
        auto* p = placed->AddComponent<Pooled>();
        // Set while the scope is still open; the instance is asked for only after it has closed.
        p->preInstantiate = true;
    }
    EXPECT_EQ(Pooled::Instance(), placed->GetComponent<Pooled>());
    EXPECT_NE(engine::GameObject::Find("Pooled"), nullptr) << "the earlier one stays alive";
    (void)made;
}

TEST_F(SingletonComponentTest, KeepOnSceneLoadSurvivesALoad) {
    // The new scene sets up nothing, so a "Sound" found after the load can only be the one carried
    // over.
    engine::SceneManager::Register("Other", [] {});
    auto* go = engine::GameObject::Create("Sound");
    go->AddComponent<KeepOnSceneLoad>();
    engine::SceneManager::LoadScene("Other");
    Step();
    EXPECT_NE(engine::GameObject::Find("Sound"), nullptr);
    // The registry is static, so the name is taken out again for the tests that follow.
    engine::SceneManager::ClearRegistry();
}

}  // namespace
