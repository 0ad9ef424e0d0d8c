#include <functional>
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

// Tidies up as it goes: switches its object off, and a sibling off, when destroyed.
class SwitcherOff : public Component {
public:
    void OnDestroy() override {
        if (sibling) sibling->SetEnabled(false);
        gameObject().SetActive(false);
    }
    Component* sibling = nullptr;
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

// A component is switched off once when it is destroyed, whatever the destruction's other hooks
// switch off afterwards.
TEST_F(ObjectsTest, ADestroyedComponentIsSwitchedOffOnce) {
    auto* go = GameObject::Create("a");
    auto* recorder = go->AddComponent<Recorder>("a");
    go->AddComponent<SwitcherOff>()->sibling = recorder;
    Step();
    log.clear();
    GameObject::Destroy(go);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:update", "a:disable", "a:destroy"}));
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

// World values are remembered between questions: each change below, to the object itself, to
// a parent or grandparent, or to the chain of parents, must show in the next answer, which is
// compared with the walk up the parents done afresh.
TEST_F(ObjectsTest, RememberedWorldValuesFollowEveryChange) {
    auto* top = GameObject::Create("top");
    auto* middle = GameObject::Create("middle");
    auto* leaf = GameObject::Create("leaf");
    auto* other = GameObject::Create("other");
    middle->transform().SetParent(&top->transform(), false);
    leaf->transform().SetParent(&middle->transform(), false);
    leaf->transform().SetLocalPosition({1, 0.5f, 0});
    engine::Transform& t = leaf->transform();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"top moves",
         [&] {
             top->transform().SetLocalPosition({2, -1, 0});
         }},
        {"top turns", [&] { top->transform().SetLocalRotation(30); }},
        {"top grows",
         [&] {
             top->transform().SetLocalScale({2, 0.5f, 1});
         }},
        {"middle turns", [&] { middle->transform().SetLocalRotation(-75); }},
        {"middle placed in world",
         [&] {
             middle->transform().SetPosition({4, 4, 0});
         }},
        {"leaf turned in world", [&] { t.SetRotation(10); }},
        // A turn alone leaves the world position and scale be; whatever comes after it, before
        // the next question, may not.
        {"leaf turns", [&] { t.SetLocalRotation(40); }},
        {"leaf turns, then top moves",
         [&] {
             t.SetLocalRotation(50);
             top->transform().SetLocalPosition({1, 1, 0});
         }},
        {"leaf turns, middle is asked, then top grows",
         [&] {
             t.SetLocalRotation(60);
             (void)middle->transform().position();
             top->transform().SetLocalScale({1.5f, 1, 1});
         }},
        {"leaf turns, then moves",
         [&] {
             t.SetLocalRotation(70);
             t.SetLocalPosition({0.25f, 2, 0});
         }},
        {"leaf turns, then middle turns",
         [&] {
             t.SetLocalRotation(80);
             middle->transform().SetLocalRotation(15);
         }},
        {"middle under other", [&] { middle->transform().SetParent(&other->transform()); }},
        {"other moves",
         [&] {
             other->transform().SetLocalPosition({-3, 1, 0});
         }},
        {"top moves again",
         [&] {
             top->transform().SetLocalPosition({9, 9, 0});
         }},
        {"leaf to the top level", [&] { t.SetParent(nullptr, false); }},
    };
    for (const Change& change : changes) {
        // Asked first, so the old answer is remembered when the change comes.
        (void)t.position();
        (void)t.rotation();
        (void)t.lossyScale();
        const uint32_t version = t.worldVersion();
        change.apply();
        const engine::Transform* p = t.parent();
        const bool moves = std::string(change.what) != "top moves again";
        Vec3 position = p ? p->TransformPoint(t.localPosition()) : t.localPosition();
        float rotation = t.localRotation();
        Vec3 scale = t.localScale();
        for (; p; p = p->parent()) {
            rotation += p->localRotation();
            scale = {scale.x * p->localScale().x, scale.y * p->localScale().y,
                     scale.z * p->localScale().z};
        }
        EXPECT_EQ(t.position(), position) << change.what;
        EXPECT_FLOAT_EQ(t.rotation(), rotation) << change.what;
        EXPECT_EQ(t.lossyScale(), scale) << change.what;
        // The top is no parent of the leaf any more by then: the leaf stood still.
        EXPECT_EQ(t.worldVersion() != version, moves) << change.what;
    }
    // Setting the value it already has is no move.
    const uint32_t version = t.worldVersion();
    t.SetLocalPosition(t.localPosition());
    other->transform().SetLocalRotation(other->transform().localRotation());
    EXPECT_EQ(t.worldVersion(), version);
}

// The update walk passes over switched-off components without looking at each: one switched on
// or off by an earlier component's update, in the same frame, is still treated as the plain
// walk treats it (a later one updates or not this frame, an earlier one from the next).
TEST_F(ObjectsTest, SwitchingOnAndOffDuringTheUpdateWalk) {
    class Switcher : public Component {
    public:
        void Update() override {
            if (turnOn) turnOn->SetActive(true);
            if (turnOff) turnOff->SetActive(false);
            turnOn = turnOff = nullptr;
        }
        GameObject* turnOn = nullptr;
        GameObject* turnOff = nullptr;
    };
    auto* before = GameObject::Create("before");
    before->AddComponent<Recorder>("before");
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    auto* later = GameObject::Create("later");
    later->AddComponent<Recorder>("later");
    auto* stays = GameObject::Create("stays");
    stays->AddComponent<Recorder>("stays");
    before->SetActive(false);
    later->SetActive(false);
    Step(3);  // the walk's list of live components is made and kept
    log.clear();
    switcher->turnOn = later;
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"later:enable", "later:start", "later:update",
                                             "stays:update"}));
    log.clear();
    switcher->turnOff = later;
    switcher->turnOn = before;
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"before:enable", "later:disable", "stays:update"}));
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"before:start", "before:update", "stays:update"}));
    log.clear();
    stays->GetComponent<Recorder>()->SetEnabled(false);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"stays:disable", "before:update"}));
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
