#include "engine/physics/physics.hpp"

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr size_t kNoPair = SIZE_MAX;

Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetBody()->GetUserData().pointer);
}

// Two colliders whose pieces touch; `fixtures` counts the touching piece pairs, so a pair of
// many-piece colliders begins once and ends once.
struct TouchingPair {
    const Collider* a;
    const Collider* b;
    int fixtures;
};

// A pair that began to touch in this frame's step, waiting for its enter callbacks.
struct Enter {
    Handle<Collider> a;
    Handle<Collider> b;
};

// Box2D calls these inside Step (and EndContact also when a body is disabled or destroyed):
// they only keep the books; game code runs after the step, from the collected enters.
class ContactBook final : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
};

class SameObjectFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return &ColliderOf(a)->gameObject() != &ColliderOf(b)->gameObject();
    }
};

struct World {
    // Sensors only ever touch when one body of the pair is dynamic, and only while awake:
    // every body is dynamic (with nothing to push it) and nobody sleeps, because moving a body
    // by hand does not wake it.
    b2World world{b2Vec2(0.0f, 0.0f)};
    ContactBook book;
    SameObjectFilter filter;
    std::vector<Collider*> live;  // enabled colliders on active objects
    std::vector<TouchingPair> touching;
    std::vector<Enter> enters;
    bool installed = false;

    World() {
        world.SetAllowSleeping(false);
        world.SetContactListener(&book);
        world.SetContactFilter(&filter);
        live.reserve(256);
        touching.reserve(256);
        enters.reserve(64);
    }
};

// Never destroyed: colliders may still be torn down by static destructors at exit.
World& W() {
    static World* world = new World();
    return *world;
}

size_t FindPair(const Collider* a, const Collider* b) {
    const auto& touching = W().touching;
    for (size_t i = 0; i < touching.size(); ++i) {
        const TouchingPair& p = touching[i];
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) return i;
    }
    return kNoPair;
}

void ContactBook::BeginContact(b2Contact* contact) {
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    World& w = W();
    size_t i = FindPair(a, b);
    if (i != kNoPair) {
        w.touching[i].fixtures += 1;
        return;
    }
    w.touching.push_back({a, b, 1});
    w.enters.push_back({Handle<Collider>(a), Handle<Collider>(b)});
}

void ContactBook::EndContact(b2Contact* contact) {
    World& w = W();
    size_t i = FindPair(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB()));
    if (i == kNoPair) return;
    if (--w.touching[i].fixtures > 0) return;
    w.touching[i] = w.touching.back();
    w.touching.pop_back();
}

void SetShape(b2Shape* shape, const ColliderPart& part) {
    if (part.kind == ColliderPart::Kind::Circle) {
        auto* circle = static_cast<b2CircleShape*>(shape);
        circle->m_p.Set(part.center.x, part.center.y);
        circle->m_radius = part.radius;
        return;
    }
    b2Vec2 corners[kMaxPartCorners];
    for (int i = 0; i < part.count; ++i) {
        corners[i].Set(part.corners[static_cast<size_t>(i)].x,
                       part.corners[static_cast<size_t>(i)].y);
    }
    static_cast<b2PolygonShape*>(shape)->Set(corners, part.count);
}

b2Shape::Type ShapeType(const ColliderPart& part) {
    return part.kind == ColliderPart::Kind::Circle ? b2Shape::e_circle : b2Shape::e_polygon;
}

// Same number and kinds of pieces: the shapes change in place, so touching pairs go on
// touching (a scale tween must not restart contacts). Otherwise the fixtures are made anew.
void MatchFixtures(b2Body* body, const std::vector<ColliderPart>& parts) {
    size_t count = 0;
    bool sameKinds = true;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        size_t index = static_cast<size_t>(f->GetUserData().pointer);
        sameKinds = sameKinds && index < parts.size() && f->GetType() == ShapeType(parts[index]);
        ++count;
    }
    if (count == parts.size() && sameKinds) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            SetShape(f->GetShape(), parts[static_cast<size_t>(f->GetUserData().pointer)]);
        }
        return;
    }
    while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
    for (size_t i = 0; i < parts.size(); ++i) {
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2Shape* shape = parts[i].kind == ColliderPart::Kind::Circle
                             ? static_cast<b2Shape*>(&circle)
                             : static_cast<b2Shape*>(&polygon);
        SetShape(shape, parts[i]);
        b2FixtureDef def;
        def.shape = shape;
        def.isSensor = true;
        def.density = 0.0f;
        def.userData.pointer = i;
        body->CreateFixture(&def);
    }
}

// Copies the collider's world placement and shape into its body.
void Sync(Collider& c) {
    const Transform& t = c.transform();
    Vec2 position = t.position().xy();
    float angle = t.rotation() * kDegToRad;
    const auto& parts = c.PartsFor(Collider::ColliderScale(t.lossyScale()));
    Collider::PhysicsState& s = c.physics;
    bool reshaped = c.partsVersion() != s.partsVersion;
    if (reshaped) {
        MatchFixtures(s.body, parts);
        s.partsVersion = c.partsVersion();
    }
    // SetTransform also refreshes the pieces' bounds, which a reshape needs.
    if (reshaped || !(position == s.position) || angle != s.angle) {
        s.body->SetTransform(b2Vec2(position.x, position.y), angle);
        s.position = position;
        s.angle = angle;
    }
}

// The object or one of its parents is waiting for destruction at the end of the frame.
bool Doomed(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (t->gameObject().destroyRequested()) return true;
    }
    return false;
}

bool StillTouching(const Handle<Collider>& a, const Handle<Collider>& b) {
    const Collider* ca = a.Get();
    const Collider* cb = b.Get();
    if (!ca || !cb) return false;
    if (Doomed(ca->gameObject()) || Doomed(cb->gameObject())) return false;
    return FindPair(ca, cb) != kNoPair;
}

// Enter callbacks to the components of `to`'s object, about `other`. Checked afresh before
// each call, since any callback may end the contact or remove either side.
void Deliver(const Handle<Collider>& to, const Handle<Collider>& other) {
    if (!StillTouching(to, other)) return;
    Handle<GameObject> object(&to->gameObject());
    // Components added by a callback wait for the next touch.
    size_t count = object->components().size();
    for (size_t i = 0; i < count; ++i) {
        if (!StillTouching(to, other)) return;
        const auto& components = object->components();
        if (i >= components.size()) return;
        Component* component = components[i].get();
        if (!component->isActiveAndEnabled()) continue;
        component->OnTriggerEnter(*other.Get());
    }
}

void RunPhase() {
    World& w = W();
    // Contacts stand still with time, like movement.
    if (Time::deltaTime() <= 0.0f) return;
    for (Collider* c : w.live) Sync(*c);
    w.world.Step(Time::deltaTime(), 1, 1);
    // Callbacks cannot add enters (only a step does), so the list is stable while walked.
    for (size_t i = 0; i < w.enters.size(); ++i) {
        Enter e = w.enters[i];
        Deliver(e.a, e.b);
        Deliver(e.b, e.a);
    }
    w.enters.clear();
}

void Clear() {
    World& w = W();
    w.enters.clear();
    w.touching.clear();
}

}  // namespace

void Physics::Install() {
    World& w = W();
    if (w.installed) return;
    w.installed = true;
    Engine::AddHook(Phase::Physics, [] { RunPhase(); });
    Engine::AddHook(Phase::Shutdown, [] { Clear(); });
}

size_t Physics::touchingPairCount() {
    return W().touching.size();
}

size_t Physics::enabledColliderCount() {
    return W().live.size();
}

namespace physics_world {

void Enable(Collider& c) {
    World& w = W();
    Collider::PhysicsState& s = c.physics;
    if (!s.body) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.allowSleep = false;
        def.gravityScale = 0.0f;
        def.fixedRotation = true;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        s.body = w.world.CreateBody(&def);
        s.partsVersion = 0;
    } else {
        s.body->SetEnabled(true);
    }
    if (s.liveIndex == UINT32_MAX) {
        s.liveIndex = static_cast<uint32_t>(w.live.size());
        w.live.push_back(&c);
    }
    Sync(c);
}

void Disable(Collider& c) {
    World& w = W();
    Collider::PhysicsState& s = c.physics;
    // Ends the body's contacts at once (EndContact), so a re-enable is a new touch.
    if (s.body) s.body->SetEnabled(false);
    if (s.liveIndex != UINT32_MAX) {
        Collider* last = w.live.back();
        w.live[s.liveIndex] = last;
        last->physics.liveIndex = s.liveIndex;
        w.live.pop_back();
        s.liveIndex = UINT32_MAX;
    }
}

void Remove(Collider& c) {
    Disable(c);
    if (c.physics.body) {
        W().world.DestroyBody(c.physics.body);
        c.physics.body = nullptr;
    }
}

bool Touching(const Collider& a, const Collider& b) {
    return FindPair(&a, &b) != kNoPair;
}

}  // namespace physics_world
}  // namespace engine
