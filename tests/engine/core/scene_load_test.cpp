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

TEST_F(SceneLoadTest, UnknownSceneIsRefused) {
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_FALSE(SceneManager::HasPendingLoad());
}

}  // namespace
