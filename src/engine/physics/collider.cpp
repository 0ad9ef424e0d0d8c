#include "engine/physics/collider.hpp"

#include <box2d/box2d.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

struct Pair {
    Handle<Collider> a;
    Handle<Collider> b;
};

// Collects begin-contacts during the step; nothing is done inside Box2D's callback.
class Listener final : public b2ContactListener {
public:
    std::vector<Pair> begun;
    void BeginContact(b2Contact* contact) override {
        auto* a = reinterpret_cast<Collider*>(contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider*>(contact->GetFixtureB()->GetUserData().pointer);
        if (a && b && a != b) begun.push_back({Handle<Collider>(a), Handle<Collider>(b)});
    }
};

struct World {
    b2World world{b2Vec2(0.0f, 0.0f)};
    Listener listener;
    std::vector<Collider*> live;
    std::vector<Pair> dispatch;
    World() {
        world.SetAllowSleeping(false);
        world.SetContactListener(&listener);
        listener.begun.reserve(64);
        dispatch.reserve(64);
        live.reserve(256);
        Engine::AddHook(Phase::Physics, [] { Physics::Step(); });
    }
};

World& W() {
    static auto* w = new World();
    return *w;
}

Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0.0f) return v;
    float c = std::cos(degrees * kDegToRad);
    float s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float AbsScale(float s) { return s == 0.0f ? 1.0f : std::fabs(s); }

Vec2 ScaleOf(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {AbsScale(s.x), AbsScale(s.y)};
}

Vec2 ClosestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return a + ab * t;
}

void DestroyBody(Collider& c) {
    if (!c.body) return;
    W().world.DestroyBody(static_cast<b2Body*>(c.body));
    c.body = nullptr;
    auto& live = W().live;
    live.erase(std::remove(live.begin(), live.end(), &c), live.end());
}

void Sync(Collider& c) {
    const Transform& t = c.transform();
    Vec2 scale = ScaleOf(t);
    auto* body = static_cast<b2Body*>(c.body);
    if (scale.x != c.builtScale.x || scale.y != c.builtScale.y || c.ShapeChanged()) {
        while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
        c.BuildFixture(body, scale);
        c.builtScale = scale;
    }
    Vec3 p = t.position();
    body->SetTransform(b2Vec2(p.x, p.y), t.rotation() * kDegToRad);
}

}  // namespace

Collider::~Collider() { DestroyBody(*this); }

void Collider::OnEnable() {
    if (body) return;
    b2BodyDef def;
    def.type = b2_dynamicBody;  // sensor pairs only touch when one body is dynamic
    def.gravityScale = 0.0f;
    def.allowSleep = false;
    def.awake = true;
    b2Body* b = W().world.CreateBody(&def);
    body = b;
    builtScale = {0.0f, 0.0f};
    W().live.push_back(this);
    Sync(*this);
}

void Collider::OnDisable() { DestroyBody(*this); }

Vec2 Collider::ClosestPoint(Vec2 worldPoint) const {
    const Transform& t = transform();
    Vec2 scale = ScaleOf(t);
    Vec3 p = t.position();
    float rot = t.rotation();
    Vec2 local = Rotate(worldPoint - Vec2{p.x, p.y}, -rot);
    bool inside = false;
    Vec2 closest = LocalClosest(local, scale, inside);
    if (inside) return worldPoint;
    return Rotate(closest, rot) + Vec2{p.x, p.y};
}

bool Collider::OverlapPoint(Vec2 worldPoint) const {
    const Transform& t = transform();
    Vec3 p = t.position();
    Vec2 local = Rotate(worldPoint - Vec2{p.x, p.y}, -t.rotation());
    bool inside = false;
    LocalClosest(local, ScaleOf(t), inside);
    return inside;
}

// --- shapes ---

void CircleCollider::BuildFixture(void* b2body, Vec2 scale) {
    b2CircleShape shape;
    _builtRadius = radius;
    _builtOffset = offset;
    shape.m_radius = std::max(radius * std::max(scale.x, scale.y), 0.001f);
    shape.m_p.Set(offset.x * scale.x, offset.y * scale.y);
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    def.density = 1.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Collider*>(this));
    static_cast<b2Body*>(b2body)->CreateFixture(&def);
}

Vec2 CircleCollider::LocalClosest(Vec2 local, Vec2 scale, bool& inside) const {
    Vec2 c{offset.x * scale.x, offset.y * scale.y};
    float r = radius * std::max(scale.x, scale.y);
    Vec2 d = local - c;
    float len = d.Length();
    inside = len <= r;
    if (len < 1e-6f) return c;
    return c + d * (r / len);
}

void BoxCollider::BuildFixture(void* b2body, Vec2 scale) {
    _builtSize = size;
    _builtOffset = offset;
    b2PolygonShape shape;
    shape.SetAsBox(std::max(size.x * scale.x * 0.5f, 0.001f), std::max(size.y * scale.y * 0.5f, 0.001f),
                   b2Vec2(offset.x * scale.x, offset.y * scale.y), 0.0f);
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    def.density = 1.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Collider*>(this));
    static_cast<b2Body*>(b2body)->CreateFixture(&def);
}

Vec2 BoxCollider::LocalClosest(Vec2 local, Vec2 scale, bool& inside) const {
    Vec2 c{offset.x * scale.x, offset.y * scale.y};
    float hx = size.x * scale.x * 0.5f;
    float hy = size.y * scale.y * 0.5f;
    Vec2 d = local - c;
    inside = std::fabs(d.x) <= hx && std::fabs(d.y) <= hy;
    return {c.x + std::clamp(d.x, -hx, hx), c.y + std::clamp(d.y, -hy, hy)};
}

void PolygonCollider::BuildFixture(void* b2body, Vec2 scale) {
    _builtPoints = points;  // only when the outline changes
    _builtOffset = offset;
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices) {
        spdlog::error("polygon collider on '{}' needs 3 to {} points", gameObject().name(),
                      b2_maxPolygonVertices);
        return;
    }
    b2Vec2 v[b2_maxPolygonVertices];
    for (size_t i = 0; i < points.size(); ++i) {
        v[i].Set((points[i].x + offset.x) * scale.x, (points[i].y + offset.y) * scale.y);
    }
    b2PolygonShape shape;
    shape.Set(v, static_cast<int32>(points.size()));
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    def.density = 1.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Collider*>(this));
    static_cast<b2Body*>(b2body)->CreateFixture(&def);
}

Vec2 PolygonCollider::LocalClosest(Vec2 local, Vec2 scale, bool& inside) const {
    inside = false;
    if (points.empty()) return local;
    std::vector<Vec2> pts;  // at most eight: small, and only on queries
    pts.reserve(points.size());
    for (Vec2 p : points) pts.push_back({(p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y});
    // Convex outline: inside when on the same side of every edge.
    bool pos = false, neg = false;
    Vec2 best = pts[0];
    float bestDist = 1e30f;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i];
        Vec2 b = pts[(i + 1) % pts.size()];
        float cross = (b.x - a.x) * (local.y - a.y) - (b.y - a.y) * (local.x - a.x);
        (cross >= 0 ? pos : neg) = true;
        Vec2 q = ClosestOnSegment(local, a, b);
        float d = (q - local).Length();
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    inside = pts.size() >= 3 && !(pos && neg);
    return best;
}

// --- the frame's contact pass ---

void Physics::Step() {
    World& w = W();
    for (Collider* c : w.live) Sync(*c);
    w.listener.begun.clear();
    w.world.Step(1.0f / 60.0f, 1, 1);
    // Deliver after the step; a callback may disable or destroy colliders, so every delivery
    // checks its handles first.
    w.dispatch.swap(w.listener.begun);
    for (const Pair& p : w.dispatch) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? p.a : p.b).Get();
            Collider* other = (side == 0 ? p.b : p.a).Get();
            if (!self || !other || !self->body || !other->body) continue;
            GameObject& go = self->gameObject();
            const auto& components = go.components();
            for (size_t i = 0; i < components.size(); ++i) {
                Component* c = components[i].get();
                if (!c->isActiveAndEnabled()) continue;
                if (!self->body || !other->body) break;
                c->OnTriggerEnter(*other);
            }
        }
    }
    w.dispatch.clear();
}

size_t Physics::bodyCount() { return static_cast<size_t>(W().world.GetBodyCount()); }

}  // namespace engine
