#include "support/engine_fixture.hpp"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::SceneManager;

namespace {

class Counter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class Loader : public Component {
public:
    void Update() override {
        if (!asked) asked = SceneManager::LoadScene("B");
    }
    bool asked = false;
};

class SceneLoadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::Register("A", [] { GameObject::Create("fromA")->AddComponent<Loader>(); });
        SceneManager::Register("B", [] { GameObject::Create("fromB")->AddComponent<Counter>(); });
    }
    void TearDown() override {
        EngineTest::TearDown();
        SceneManager::ClearRegistry();
    }
};

TEST_F(SceneLoadTest, LoadIsDeferredToTheEndOfTheFrameAndKeepsSurvivors) {
    SceneManager::LoadScene("A");
    Step();
    ASSERT_EQ(SceneManager::ActiveSceneName(), "A");
    Handle<GameObject> fromA(GameObject::Find("fromA"));
    auto* keeper = GameObject::Create("keeper");
    keeper->DontDestroyOnLoad();
    auto* kept = keeper->AddComponent<Counter>();
    Step();  // Loader asks for B during this frame's update
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_FALSE(fromA) << "objects of the old scene are destroyed";
    ASSERT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_EQ(kept->updates, 1) << "a survivor keeps its state";
    EXPECT_NE(GameObject::Find("fromB"), nullptr);
    Step();
    EXPECT_EQ(kept->updates, 2);
    EXPECT_EQ(GameObject::Find("fromB")->GetComponent<Counter>()->updates, 1);
}

// Where one thread does all the loading, a change waits (the old scene playing on) until the
// new scene is ready to be built, and its unload hooks run at the end of its first frame; the
// first scene is built at once.
TEST_F(SceneLoadTest, ASpreadChangeWaitsForTheNewSceneAndRunsItsHooksAFrameLater) {
    int asks = 0;
    SceneManager::SpreadOverFrames([&asks](const std::string& scene) {
        EXPECT_EQ(scene, "B");
        return ++asks >= 3;
    });
    static int hooksRun = 0;
    static bool hookAdded = false;
    if (!hookAdded) {
        hookAdded = true;
        SceneManager::AddUnloadHook([] { ++hooksRun; });
    }
    const int hooksBefore = hooksRun;
    SceneManager::LoadScene("A");
    SceneManager::ApplyPendingLoad();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A") << "the first scene is built at once";
    EXPECT_EQ(hooksRun, hooksBefore + 1);
    auto* loader = GameObject::Find("fromA")->GetComponent<Loader>();
    Step();  // asks for B: not ready
    EXPECT_TRUE(SceneManager::HasPendingLoad());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    Step();  // not ready: A plays on
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(loader->asked);
    Step();  // ready: B is built
    EXPECT_EQ(asks, 3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_EQ(GameObject::Find("fromA"), nullptr);
    EXPECT_EQ(hooksRun, hooksBefore + 1) << "its hooks wait for its first frame";
    Step();
    EXPECT_EQ(hooksRun, hooksBefore + 2);
    EXPECT_EQ(GameObject::Find("fromB")->GetComponent<Counter>()->updates, 1);
    Step();
    EXPECT_EQ(hooksRun, hooksBefore + 2) << "once";
}

TEST_F(SceneLoadTest, UnknownSceneIsRefused) {
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_FALSE(SceneManager::HasPendingLoad());
}

}  // namespace
