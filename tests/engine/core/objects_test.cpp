#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

using engine::Component;
using engine::GameObject;
using engine::Handle;
using engine::Vec3;

namespace {

std::vector<std::string>* g_log = nullptr;

class Recorder : public Component {
public:
    explicit Recorder(std::string label) : _label(std::move(label)) {}
    void Awake() override { Log("awake"); }
    void OnEnable() override { Log("enable"); }
    void Start() override { Log("start"); }
    void Update() override {
        if (logUpdates) Log("update");
    }
    void OnDisable() override { Log("disable"); }
    void OnDestroy() override { Log("destroy"); }
    bool logUpdates = true;

private:
    void Log(const char* what) {
        if (g_log) g_log->push_back(_label + ":" + what);
    }
    std::string _label;
};

// Looks for its sibling in Awake: templates must be whole before any hook runs.
class SiblingFinder : public Component {
public:
    void Awake() override { foundSibling = gameObject().GetComponent<Recorder>() != nullptr; }
    bool foundSibling = false;
};

class Spawner : public Component {
public:
    void Update() override {
        if (!spawned) {
            spawned = GameObject::Create("spawned")->AddComponent<Recorder>("child");
        }
        if (victim) GameObject::Destroy(victim);
    }
    Recorder* spawned = nullptr;
    GameObject* victim = nullptr;
};

class ObjectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log = &log;
    }
    void TearDown() override {
        EngineTest::TearDown();
        g_log = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(ObjectsTest, HooksRunInEngineOrder) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    Step();
    Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:update"}));
    log.clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(log.empty()) << "destruction must wait for the end of the frame";
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "a:disable", "a:destroy"}));
}

TEST_F(ObjectsTest, InactiveObjectWakesOnFirstActivation) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>("a");
    Step();
    EXPECT_TRUE(log.empty());
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
    go->SetActive(false);
    go->SetActive(true);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable", "a:disable", "a:enable",
                                             "a:start", "a:update"}));
}

TEST_F(ObjectsTest, TemplateCopyIsWholeBeforeItsHooksRun) {
    engine::Templates::Register("Prefabs/Thing", [] {
        auto* root = GameObject::Create("Thing");
        auto* finder = root->AddComponent<SiblingFinder>();
        (void)finder;
        root->AddComponent<Recorder>("root");
        auto* child = GameObject::Create("Child");
        child->transform().SetParent(&root->transform());
        child->AddComponent<Recorder>("child");
        return root;
    });
    GameObject* copy = engine::Templates::Instantiate("Prefabs/Thing");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetComponent<SiblingFinder>()->foundSibling);
    EXPECT_EQ(log, (std::vector<std::string>{"root:awake", "root:enable", "child:awake",
                                             "child:enable"}));
    // A copy of the copy takes the original's local placement and active flag.
    copy->transform().SetLocalPosition({2, 3, 0});
    copy->SetActive(false);
    GameObject* again = GameObject::Instantiate(*copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->transform().localPosition(), Vec3(2, 3, 0));
    EXPECT_FALSE(again->activeSelf());
    EXPECT_EQ(again->transform().childCount(), 1u);
    engine::Templates::Clear();
}

TEST_F(ObjectsTest, SpawnAndDestroyDuringUpdate) {
    auto* victim = GameObject::Create("victim");
    victim->AddComponent<Recorder>("victim")->logUpdates = false;
    auto* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    spawner->victim = victim;
    Handle<GameObject> victimHandle(victim);
    Step();
    // The spawned component wakes at once but joins the updates from the next frame on.
    EXPECT_EQ(log, (std::vector<std::string>{"victim:awake", "victim:enable", "victim:start",
                                             "child:awake", "child:enable", "victim:disable",
                                             "victim:destroy"}));
    EXPECT_FALSE(victimHandle) << "handle to a destroyed object must test empty";
    log.clear();
    spawner->victim = nullptr;
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"child:start", "child:update"}));
}

TEST_F(ObjectsTest, DestroyingParentDestroysChildrenAndEmptiesHandles) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform());
    Handle<GameObject> hp(parent), hc(child);
    Handle<Recorder> rc(child->AddComponent<Recorder>("c"));
    GameObject::Destroy(parent);
    Step();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(rc);
    EXPECT_EQ(GameObject::Find("c"), nullptr);
}

TEST_F(ObjectsTest, WorldAndLocalTransforms) {
    auto* parent = GameObject::Create("p");
    parent->transform().SetLocalPosition({1, 2, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    auto* child = GameObject::Create("c");
    child->transform().SetPosition({3, 2, 0});
    child->transform().SetParent(&parent->transform());  // keeps its world position
    EXPECT_EQ(child->transform().localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(child->transform().position(), Vec3(3, 2, 0));
    child->transform().SetParent(&parent->transform());
    child->transform().SetLocalPosition({0.5f, 0.5f, 0});
    EXPECT_EQ(child->transform().position(), Vec3(2, 3, 0));
    // Mirroring the parent mirrors where the child is drawn.
    parent->transform().SetLocalScale({-1, 1, 0});
    EXPECT_EQ(child->transform().position(), Vec3(0.5f, 2.5f, 0));
}

TEST_F(ObjectsTest, FindByNameAndTagSkipsInactive) {
    auto* a = GameObject::Create("Key");
    a->SetTag("Key");
    EXPECT_EQ(GameObject::Find("Key"), a);
    EXPECT_EQ(GameObject::FindWithTag("Key"), a);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("Key"), nullptr);
}

TEST_F(ObjectsTest, SiblingOrder) {
    auto* p = GameObject::Create("p");
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c"}) {
        kids.push_back(GameObject::Create(n));
        kids.back()->transform().SetParent(&p->transform());
    }
    kids[0]->transform().SetAsLastSibling();
    EXPECT_EQ(p->transform().GetChild(0)->gameObject().name(), "b");
    EXPECT_EQ(p->transform().GetChild(2)->gameObject().name(), "a");
    kids[0]->transform().SetSiblingIndex(0);
    EXPECT_EQ(p->transform().GetChild(0)->gameObject().name(), "a");
    EXPECT_EQ(p->transform().Find("c"), &kids[2]->transform());
}

}  // namespace
