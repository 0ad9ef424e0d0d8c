#include "engine/physics/physics.hpp"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/pair_table.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/piece_box.hpp"

namespace engine {
namespace {

// Triggers only need to know which shapes overlap, so there is no rigid-body world. As in
// Box2D's own contact manager, a dynamic tree keeps a loose box around each collider, and every
// two colliders whose loose boxes overlap form a near pair; a collider that leaves its loose box
// gets a new one and looks for new neighbours. Box2D's exact overlap test (the one its sensors
// use) decides whether a near pair touches. A pair is looked at again only when one of its
// colliders moved or changed shape, since nothing else can change the answer.

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr uint32_t kNone = UINT32_MAX;
// Shapes closer than Box2D's overlap tolerance count as touching, and their exact boxes may
// then miss each other by that much.
constexpr float kBoxMargin = 1.0e-3f;
// How much room a collider that has moved gets around its exact box: it looks for new
// neighbours only once it leaves that room (a loose box in the tree also gets the tree's own
// margin and the way it was going on top). Wider room, fewer searches and more near pairs to
// look at each frame.
constexpr float kMoverRoom = 0.5f;
// Colliders that move are few, and a loose box that moves costs the tree a removal, an insertion
// and rebalancing. So up to this many of them keep their loose boxes in a plain list instead,
// which a search for neighbours walks whole beside the tree; the rest go to the tree.
constexpr size_t kListedMovers = 16;

// One convex piece of a collider as Box2D sees it.
struct Piece {
    bool circle = true;
    b2CircleShape round;
    b2PolygonShape polygon;
    physics_world::PieceExtent extent;  // about the origin, at the slot's extentAngle
    const b2Shape* shape() const {
        return circle ? static_cast<const b2Shape*>(&round) : static_cast<const b2Shape*>(&polygon);
    }
};

// The world's record of one collider, kept from its first enable to its destruction (so a
// pooled object switched off and on again allocates nothing).
// Laid out for the phase: what every visit reads first, then what a move or a near pair reads.
struct alignas(64) Slot {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, one step nearer
    uint32_t worldVersion = 0;       // of the collider's transform when last copied
    uint32_t partsVersion = 0;       // version of the collider's parts the pieces were made of
    uint32_t live = kNone;           // the collider's place in the enabled list (kNone: off)
    uint32_t nextWatcher = kNone;    // another enabled slot watching the same transform
    uint32_t firstPair = kNone;      // its near pairs, a list through the pair pool
    int32_t proxy = b2_nullNode;     // in the tree while enabled (or:)
    uint32_t listed = kNone;         // in the world's list of moving colliders while enabled
    Vec2 position{};
    float angle = 0.0f;
    float reach = 0.0f;    // farthest any piece reaches from the collider's origin
    bool fresh = false;    // enabled since the last phase: all its touches are new
    bool regrown = false;  // got a new loose box in this phase: neighbours to look for
    bool turns = false;    // has turned since made: its loose box allows any angle
    bool moves = false;    // has moved since made: its loose box leaves it room
    bool xfReady = false;
    bool boxReady = false;
    Vec2 scale{};  // the collider scale the parts were asked for then
    // The box the tree was last given for it (the tree's own box holds it): while the
    // collider's box lies inside, the tree is left alone.
    b2AABB toldBox{};
    // Where it was last synced: its exact box, or for one that turns the box of its reach
    // (which holds the exact box at every angle, and costs nothing to keep up).
    b2AABB coarse{};
    // Its loose box, as the tree has it or as the list of movers does; near pairs are the
    // colliders whose loose boxes overlap.
    b2AABB loose{};
    uint32_t grownIn = 0;  // the phase in which it last got a new loose box
    // The placement as Box2D takes it and the exact bounds of the pieces there, worked out when
    // first asked for after a move: a turning blade needs them only while something is near.
    b2Transform xf;
    float xfAngle = NAN;      // the angle xf.q was made for (none yet)
    float extentAngle = NAN;  // the angle the pieces' extents were made for (none yet)
    b2AABB box{};
    std::vector<Piece> pieces;
};

// Two colliders whose loose boxes overlap, linked into the lists of both slots.
struct Pair {
    uint32_t a = kNone;
    uint32_t b = kNone;
    bool touching = false;
    uint32_t looked = 0;  // phase in which it was last looked at
    uint32_t nextA = kNone, prevA = kNone;
    uint32_t nextB = kNone, prevB = kNone;
    uint32_t& Next(uint32_t slot) { return slot == a ? nextA : nextB; }
    uint32_t& Prev(uint32_t slot) { return slot == a ? prevA : prevB; }
    uint32_t Other(uint32_t slot) const { return slot == a ? b : a; }
};

// A pair that began to touch in this phase, waiting for its enter callbacks.
struct Enter {
    Handle<Collider> a;
    Handle<Collider> b;
    uint32_t order = 0;  // of `a` among the colliders that moved
    uint32_t other = 0;  // `b`'s place in the enabled list
};

struct World {
    b2DynamicTree tree;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> live;  // slots of the enabled colliders on active objects
    // A bit for each place in the enabled list whose slot may have moved or changed since the
    // last phase: told by its transform, enabled, or found after a shape edit. The rest stand as
    // they were and are not visited. Read word by word, the bits give the slots in the order of
    // the enabled list without sorting.
    std::vector<uint64_t> dirty;
    uint64_t seenShapeEdits = 0;
    std::vector<uint32_t> moved;   // slots that moved or changed in this phase
    std::vector<uint32_t> movers;  // the listed movers' slots, loose boxes kept outside the tree
    std::vector<Pair> pairs;
    std::vector<uint32_t> freePairs;
    size_t touchingCount = 0;
    PairTable table;
    std::vector<Enter> enters;
    uint32_t phase = 0;
    bool installed = false;

    World() {
        slots.reserve(256);
        live.reserve(256);
        dirty.reserve(16);
        moved.reserve(256);
        movers.reserve(kListedMovers);
        pairs.reserve(256);
        freePairs.reserve(256);
        freeSlots.reserve(256);
        enters.reserve(64);
    }
};

// Never destroyed: colliders may still be torn down by static destructors at exit. A plain
// pointer rather than a function's static, which would check its guard on every call.
World* g_world = nullptr;
World& W() {
    if (!g_world) g_world = new World();
    return *g_world;
}

void MarkDirty(World& w, uint32_t live) {
    w.dirty[live >> 6] |= uint64_t{1} << (live & 63);
}

// Clears the place's bit; whether it was set.
bool TakeDirty(World& w, uint32_t live) {
    const uint64_t bit = uint64_t{1} << (live & 63);
    const bool was = (w.dirty[live >> 6] & bit) != 0;
    w.dirty[live >> 6] &= ~bit;
    return was;
}

// Only enabled slots are queued: those the enabled list holds and their transforms tell.
void Queue(World& w, uint32_t slot) {
    MarkDirty(w, w.slots[slot].live);
}

// A watched transform may have moved: every enabled slot on it is looked at in the next phase.
// (Only slots of the world watch, so it exists.)
void TransformMoved(uint32_t firstWatcher) {
    World& w = *g_world;
    for (uint32_t slot = firstWatcher; slot != kNone; slot = w.slots[slot].nextWatcher) {
        Queue(w, slot);
    }
}

void Watch(uint32_t slot) {
    World& w = W();
    Slot& s = w.slots[slot];
    Transform& t = *s.transform;
    s.nextWatcher = t.watcher();
    t.SetWatcher(slot);
}

void Unwatch(uint32_t slot) {
    World& w = W();
    Slot& s = w.slots[slot];
    Transform& t = *s.transform;
    if (t.watcher() == slot) {
        t.SetWatcher(s.nextWatcher);
    } else {
        uint32_t before = t.watcher();
        while (before != kNone && w.slots[before].nextWatcher != slot) {
            before = w.slots[before].nextWatcher;
        }
        if (before != kNone) w.slots[before].nextWatcher = s.nextWatcher;
    }
    s.nextWatcher = kNone;
}

uint32_t FindPair(uint32_t a, uint32_t b) {
    if (a == kNone || b == kNone) return kNone;
    return W().table.Find(PairTable::Key(a, b));
}

bool PairTouching(uint32_t a, uint32_t b) {
    uint32_t p = FindPair(a, b);
    return p != kNone && W().pairs[p].touching;
}

void SetTouching(Pair& p, bool touching) {
    if (p.touching == touching) return;
    p.touching = touching;
    World& w = W();
    if (touching) {
        ++w.touchingCount;
    } else {
        --w.touchingCount;
    }
}

void LinkAtHead(Pair& p, uint32_t index, uint32_t slot) {
    World& w = W();
    uint32_t head = w.slots[slot].firstPair;
    p.Next(slot) = head;
    p.Prev(slot) = kNone;
    if (head != kNone) w.pairs[head].Prev(slot) = index;
    w.slots[slot].firstPair = index;
}

void Unlink(Pair& p, uint32_t slot) {
    World& w = W();
    uint32_t next = p.Next(slot);
    uint32_t prev = p.Prev(slot);
    if (prev != kNone) {
        w.pairs[prev].Next(slot) = next;
    } else {
        w.slots[slot].firstPair = next;
    }
    if (next != kNone) w.pairs[next].Prev(slot) = prev;
}

void AddPair(uint32_t a, uint32_t b) {
    World& w = W();
    uint32_t index = 0;
    if (!w.freePairs.empty()) {
        index = w.freePairs.back();
        w.freePairs.pop_back();
    } else {
        index = static_cast<uint32_t>(w.pairs.size());
        w.pairs.emplace_back();
        // Room for every pair to be given back, so ending a touch never allocates.
        if (w.freePairs.capacity() < w.pairs.capacity()) w.freePairs.reserve(w.pairs.capacity());
    }
    Pair& p = w.pairs[index];
    p = Pair{};
    p.a = a;
    p.b = b;
    LinkAtHead(p, index, a);
    LinkAtHead(p, index, b);
    w.table.Insert(PairTable::Key(a, b), index);
}

void RemovePair(uint32_t index) {
    World& w = W();
    Pair& p = w.pairs[index];
    SetTouching(p, false);
    Unlink(p, p.a);
    Unlink(p, p.b);
    w.table.Erase(PairTable::Key(p.a, p.b));
    p.a = p.b = kNone;
    w.freePairs.push_back(index);
}

// Forgets every pair of the slot, ending its touches at once, as switching it off does.
void RemoveAllPairs(uint32_t slot) {
    World& w = W();
    while (w.slots[slot].firstPair != kNone) RemovePair(w.slots[slot].firstPair);
}

// Ends the slot's touches but keeps its neighbours, as rebuilding its shape does: a pair that
// still overlaps begins again.
void EndAllTouches(uint32_t slot) {
    World& w = W();
    for (uint32_t p = w.slots[slot].firstPair; p != kNone; p = w.pairs[p].Next(slot)) {
        SetTouching(w.pairs[p], false);
    }
}

void SetShape(Piece& piece, const ColliderPart& part) {
    piece.circle = part.kind == ColliderPart::Kind::Circle;
    if (piece.circle) {
        piece.round.m_p.Set(part.center.x, part.center.y);
        piece.round.m_radius = part.radius;
        return;
    }
    b2Vec2 corners[kMaxPartCorners];
    for (int i = 0; i < part.count; ++i) {
        corners[i].Set(part.corners[static_cast<size_t>(i)].x,
                       part.corners[static_cast<size_t>(i)].y);
    }
    piece.polygon.Set(corners, part.count);
}

// Same number and kinds of pieces: the shapes change in place, so touching pairs go on
// touching (a scale tween must not restart contacts). Otherwise the pieces are made anew and
// the collider's touches end, to begin again if it still overlaps.
void MatchPieces(uint32_t slot, const std::vector<ColliderPart>& parts) {
    Slot& s = W().slots[slot];
    bool same = s.pieces.size() == parts.size();
    for (size_t i = 0; same && i < parts.size(); ++i) {
        same = s.pieces[i].circle == (parts[i].kind == ColliderPart::Kind::Circle);
    }
    if (!same) {
        EndAllTouches(slot);
        s.pieces.resize(parts.size());
    }
    s.reach = 0.0f;
    s.extentAngle = NAN;
    for (size_t i = 0; i < parts.size(); ++i) {
        SetShape(s.pieces[i], parts[i]);
        const ColliderPart& part = parts[i];
        if (part.kind == ColliderPart::Kind::Circle) {
            s.reach = std::max(s.reach, part.center.Length() + part.radius);
        }
        for (int k = 0; k < part.count; ++k) {
            s.reach = std::max(s.reach, part.corners[static_cast<size_t>(k)].Length() +
                                            s.pieces[i].polygon.m_radius);
        }
    }
}

bool SameBits(float a, float b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

const b2Transform& XfOf(Slot& s) {
    if (s.xfReady) return s.xf;
    s.xf.p.Set(s.position.x, s.position.y);
    // The sine and cosine of an angle it already had are the same numbers.
    if (!SameBits(s.angle, s.xfAngle)) {
        s.xf.q.Set(s.angle);
        s.xfAngle = s.angle;
    }
    s.xfReady = true;
    return s.xf;
}

// Box2D's exact box of the pieces where they are; a collider that moved without turning
// keeps its pieces' extents and only adds its position.
const b2AABB& BoxOf(Slot& s) {
    if (s.boxReady) return s.box;
    if (!SameBits(s.extentAngle, s.angle)) {
        const b2Rot& q = XfOf(s).q;
        for (Piece& piece : s.pieces) {
            piece.extent = piece.circle ? physics_world::CircleExtent(piece.round, q)
                                        : physics_world::PolygonExtent(piece.polygon, q);
        }
        s.extentAngle = s.angle;
    }
    // The position as the placement has it (XfOf), without making the rest of it.
    const b2Vec2 p(s.position.x, s.position.y);
    b2AABB box;
    box.lowerBound = p;
    box.upperBound = p;
    for (const Piece& piece : s.pieces) box.Combine(physics_world::BoxAt(piece.extent, p));
    s.box = box;
    s.boxReady = true;
    return s.box;
}

// Copies the collider's world placement and shape into its slot; true when anything changed
// (or the collider is newly enabled), so its touches need a fresh look.
bool Sync(uint32_t slot) {
    World& w = W();
    Slot& s = w.slots[slot];
    Collider& c = *s.collider;
    const Transform& t = *s.transform;
    // A blade turning on the spot: its transform went stale once since the last look, by a turn
    // alone, so the position and scale are the ones the slot holds, and with them its box of
    // reach and its loose box. Only the angle is new (if the shape stands).
    if (s.turns && !s.fresh && t.turnedOnly() && t.worldVersion() == s.worldVersion + 1) {
        c.PartsFor(s.scale);
        if (c.partsVersion() == s.partsVersion) {
            const float angle = t.rotation() * kDegToRad;
            s.worldVersion = t.worldVersion();
            if (!(angle != s.angle)) return false;
            s.angle = angle;
            s.xfReady = false;
            s.boxReady = false;
            s.regrown = false;
            return true;
        }
    }
    // Most colliders stand still: their transform says so, and only the shape's own fields are
    // left to look at.
    const bool stood = !s.fresh && t.worldVersion() == s.worldVersion;
    const Vec2 scale = stood ? s.scale : Collider::ColliderScale(t.lossyScale());
    const auto& parts = c.PartsFor(scale);
    bool reshaped = c.partsVersion() != s.partsVersion;
    if (reshaped) {
        MatchPieces(slot, parts);
        s.partsVersion = c.partsVersion();
    }
    if (stood && !reshaped) return false;
    Vec2 position = t.position().xy();
    float angle = t.rotation() * kDegToRad;
    s.worldVersion = t.worldVersion();
    s.scale = scale;
    bool changed = s.fresh || reshaped || !(position == s.position) || angle != s.angle;
    if (!changed) return false;
    // A fan's blade turns on the spot every frame: a box that fits every angle spares it a new
    // loose box (and a search for neighbours) every few degrees.
    if (!s.fresh && angle != s.angle) s.turns = true;
    if (!s.fresh && !(position == s.position)) s.moves = true;
    s.fresh = false;
    b2Vec2 displacement(position.x - s.position.x, position.y - s.position.y);
    s.position = position;
    s.angle = angle;
    s.xfReady = false;
    s.boxReady = false;
    b2AABB box;
    if (s.turns) {
        // Slightly wider than the reach, for the rounding of turned corners: the exact box
        // always lies inside, so it is not needed here (a blade turning on the spot never
        // leaves it).
        float r = s.reach * 1.001f + kBoxMargin;
        const b2Vec2 at(position.x, position.y);
        box.lowerBound = at - b2Vec2(r, r);
        box.upperBound = at + b2Vec2(r, r);
    } else {
        box = BoxOf(s);
    }
    s.coarse = box;
    s.regrown = false;
    const bool placed = s.proxy != b2_nullNode || s.listed != kNone;
    if (placed && s.toldBox.Contains(box)) return true;
    b2AABB loose = box;
    if (s.moves) {
        loose.lowerBound -= b2Vec2(kMoverRoom, kMoverRoom);
        loose.upperBound += b2Vec2(kMoverRoom, kMoverRoom);
    }
    s.toldBox = loose;
    if (s.moves && (s.listed != kNone || w.movers.size() < kListedMovers)) {
        // A mover leaves the tree for the list (once), where a new loose box is a copy.
        if (s.proxy != b2_nullNode) {
            w.tree.DestroyProxy(s.proxy);
            s.proxy = b2_nullNode;
        }
        if (s.listed == kNone) {
            s.listed = static_cast<uint32_t>(w.movers.size());
            w.movers.push_back(slot);
        }
        // With the tree's margin, so that two loose boxes apart always leave room between the
        // exact boxes (they may touch while their boxes miss each other by kBoxMargin).
        s.loose.lowerBound = loose.lowerBound - b2Vec2(b2_aabbExtension, b2_aabbExtension);
        s.loose.upperBound = loose.upperBound + b2Vec2(b2_aabbExtension, b2_aabbExtension);
        s.regrown = true;
        s.grownIn = w.phase;
        return true;
    }
    if (s.proxy == b2_nullNode) {
        s.proxy = w.tree.CreateProxy(loose, reinterpret_cast<void*>(static_cast<uintptr_t>(slot)));
        s.regrown = true;
    } else {
        s.regrown = w.tree.MoveProxy(s.proxy, loose, displacement);
    }
    s.loose = w.tree.GetFatAABB(s.proxy);
    if (s.regrown) s.grownIn = w.phase;
    return true;
}

// Box2D's sensor test, with the polygon first when the kinds differ, as its contacts order them.
bool PiecesTouch(const Piece& p, const b2Transform& xp, const Piece& q, const b2Transform& xq) {
    using physics_world::Answer;
    Answer known = Answer::Ask;
    if (p.circle && q.circle) {
        known = physics_world::CircleAgainstCircle(p.round, xp, q.round, xq);
    } else if (p.circle) {
        known = physics_world::CircleAgainstPolygon(q.polygon, xq, p.round, xp);
    } else if (q.circle) {
        known = physics_world::CircleAgainstPolygon(p.polygon, xp, q.round, xq);
    }
    if (known != Answer::Ask) return known == Answer::Touching;
    if (p.circle && !q.circle) return b2TestOverlap(q.shape(), 0, p.shape(), 0, xq, xp);
    return b2TestOverlap(p.shape(), 0, q.shape(), 0, xp, xq);
}

b2AABB Widened(b2AABB box) {
    box.lowerBound -= b2Vec2(kBoxMargin, kBoxMargin);
    box.upperBound += b2Vec2(kBoxMargin, kBoxMargin);
    return box;
}

bool Overlap(uint32_t a, uint32_t b) {
    World& w = W();
    Slot& sa = w.slots[a];
    Slot& sb = w.slots[b];
    // A turning blade's exact box is worked out only when the box of its reach meets the other.
    if (!b2TestOverlap(Widened(sa.coarse), sb.coarse)) return false;
    if ((sa.turns || sb.turns) && !b2TestOverlap(Widened(BoxOf(sa)), BoxOf(sb))) return false;
    const b2Transform& xa = XfOf(sa);
    const b2Transform& xb = XfOf(sb);
    for (const Piece& p : sa.pieces) {
        for (const Piece& q : sb.pieces) {
            if (PiecesTouch(p, xa, q, xb)) return true;
        }
    }
    return false;
}

// Makes near pairs of one slot that got a new loose box and the colliders whose boxes it meets:
// those in the tree, then the listed movers.
class NeighbourSearch {
public:
    explicit NeighbourSearch(uint32_t slot) : _slot(slot) {}
    void Run() {
        World& w = W();
        const b2AABB& loose = w.slots[_slot].loose;
        w.tree.Query(this, loose);
        for (uint32_t other : w.movers) {
            if (b2TestOverlap(loose, w.slots[other].loose)) Meet(other);
        }
    }
    bool QueryCallback(int32_t proxy) {
        Meet(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(W().tree.GetUserData(proxy))));
        return true;
    }

private:
    void Meet(uint32_t other) {
        World& w = W();
        if (other == _slot) return;
        if (&w.slots[other].collider->gameObject() == &w.slots[_slot].collider->gameObject()) {
            return;
        }
        if (FindPair(_slot, other) == kNone) AddPair(_slot, other);
    }
    uint32_t _slot;
};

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
    return PairTouching(ca->physics.slot, cb->physics.slot);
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
    ++w.phase;
    w.moved.clear();
    // After a shape field was set anywhere, every collider's shape is looked at once.
    if (ShapeEdits::count() != w.seenShapeEdits) {
        w.seenShapeEdits = ShapeEdits::count();
        for (uint32_t slot : w.live) {
            const Collider* c = w.slots[slot].collider;
            if (c->partsVersion() != w.slots[slot].partsVersion || c->ShapeEdited()) Queue(w, slot);
        }
    }
    // In the order of the enabled list, as if each enabled collider were looked at in turn.
    // (Syncing switches nothing on or off, so the list stands while walked.)
    for (size_t word = 0; word < w.dirty.size(); ++word) {
        for (uint64_t bits = std::exchange(w.dirty[word], 0); bits != 0; bits &= bits - 1) {
            const uint32_t slot = w.live[word * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
            if (Sync(slot)) w.moved.push_back(slot);
        }
    }
    for (uint32_t slot : w.moved) {
        Slot& s = w.slots[slot];
        if (!s.regrown) continue;
        s.regrown = false;
        NeighbourSearch(slot).Run();
    }
    // Only a pair with a side that moved can have begun or ended to touch.
    for (uint32_t order = 0; order < w.moved.size(); ++order) {
        const uint32_t slot = w.moved[order];
        for (uint32_t index = w.slots[slot].firstPair; index != kNone;) {
            Pair& p = w.pairs[index];
            uint32_t next = p.Next(slot);
            if (p.looked != w.phase) {
                p.looked = w.phase;
                uint32_t other = p.Other(slot);
                // A near pair whose loose boxes both stand still still overlaps: a pair is made
                // of overlapping loose boxes, and looked at whenever either gets a new one.
                const Slot& sa = w.slots[slot];
                const Slot& sb = w.slots[other];
                const bool regrown = sa.grownIn == w.phase || sb.grownIn == w.phase;
                if (regrown && !b2TestOverlap(sa.loose, sb.loose)) {
                    RemovePair(index);
                } else {
                    bool touching = Overlap(slot, other);
                    if (touching && !p.touching) {
                        Collider* b = w.slots[other].collider;
                        w.enters.push_back({Handle<Collider>(w.slots[slot].collider),
                                            Handle<Collider>(b), order, b->physics.liveIndex});
                    }
                    SetTouching(p, touching);
                }
            }
            index = next;
        }
    }
    // Enters are delivered in a fixed order, so a replay meets them the same way every time: by
    // the enabled list's order of the first side that moved, then of the other side. Not in the
    // order the pairs were found in, which hangs on the tree's shape.
    std::sort(w.enters.begin(), w.enters.end(), [](const Enter& x, const Enter& y) {
        return x.order != y.order ? x.order < y.order : x.other < y.other;
    });
    // Callbacks cannot add enters (only the look above does), so the list is stable while walked.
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
    for (uint32_t slot : w.live) RemoveAllPairs(slot);
}

}  // namespace

void Physics::Install() {
    World& w = W();
    Transform::watchMoved = TransformMoved;
    if (w.installed) return;
    w.installed = true;
    Engine::AddHook(Phase::Physics, [] { RunPhase(); });
    Engine::AddHook(Phase::Shutdown, [] { Clear(); });
}

size_t Physics::touchingPairCount() {
    return W().touchingCount;
}

size_t Physics::enabledColliderCount() {
    return W().live.size();
}

namespace physics_world {

void Enable(Collider& c) {
    World& w = W();
    Collider::PhysicsState& state = c.physics;
    if (state.slot == kNone) {
        if (!w.freeSlots.empty()) {
            state.slot = w.freeSlots.back();
            w.freeSlots.pop_back();
        } else {
            state.slot = static_cast<uint32_t>(w.slots.size());
            w.slots.emplace_back();
            if (w.freeSlots.capacity() < w.slots.capacity())
                w.freeSlots.reserve(w.slots.capacity());
        }
        Slot& s = w.slots[state.slot];
        s.collider = &c;
        s.transform = &c.transform();
        s.partsVersion = 0;
        s.pieces.clear();
        s.regrown = false;
        s.turns = false;
        s.moves = false;
        s.firstPair = kNone;
        s.nextWatcher = kNone;
    }
    w.slots[state.slot].fresh = true;
    if (state.liveIndex == kNone) {
        state.liveIndex = static_cast<uint32_t>(w.live.size());
        w.slots[state.slot].live = state.liveIndex;
        w.live.push_back(state.slot);
        if (w.dirty.size() * 64 < w.live.size()) w.dirty.push_back(0);
        Watch(state.slot);
    }
    Queue(w, state.slot);
}

void Disable(Collider& c) {
    World& w = W();
    Collider::PhysicsState& state = c.physics;
    if (state.slot != kNone) {
        Slot& s = w.slots[state.slot];
        // Ends the contacts at once, so a re-enable is a new touch.
        RemoveAllPairs(state.slot);
        if (s.proxy != b2_nullNode) {
            w.tree.DestroyProxy(s.proxy);
            s.proxy = b2_nullNode;
        }
        if (s.listed != kNone) {
            const uint32_t last = w.movers.back();
            w.movers[s.listed] = last;
            w.slots[last].listed = s.listed;
            w.movers.pop_back();
            s.listed = kNone;
        }
    }
    if (state.liveIndex != kNone) {
        Unwatch(state.slot);
        // The last in the list takes the place, with its dirty bit.
        const uint32_t lastSlot = w.live.back();
        const uint32_t lastPlace = static_cast<uint32_t>(w.live.size() - 1);
        const bool lastDirty = TakeDirty(w, lastPlace);
        TakeDirty(w, state.liveIndex);
        if (lastDirty && lastPlace != state.liveIndex) MarkDirty(w, state.liveIndex);
        w.live[state.liveIndex] = lastSlot;
        w.slots[lastSlot].collider->physics.liveIndex = state.liveIndex;
        w.slots[lastSlot].live = state.liveIndex;
        w.slots[state.slot].live = kNone;
        w.live.pop_back();
        state.liveIndex = kNone;
    }
}

void Remove(Collider& c) {
    Disable(c);
    if (c.physics.slot != kNone) {
        World& w = W();
        Slot& s = w.slots[c.physics.slot];
        s.collider = nullptr;
        s.transform = nullptr;
        s.pieces.clear();
        w.freeSlots.push_back(c.physics.slot);
        c.physics.slot = kNone;
    }
}

bool Touching(const Collider& a, const Collider& b) {
    return PairTouching(a.physics.slot, b.physics.slot);
}

}  // namespace physics_world
}  // namespace engine
