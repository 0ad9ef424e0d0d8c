/*
 * Animates positions, scales, alphas and plain numbers over time. A factory captures the start and
 * end in Params, and Make gives them an id and a curve and appends them to one shared list. In the
 * Animate phase Advance steps the records by index, and Write applies each value to its target or
 * callback. A TweenRef holds an id and looks its record up on each call, so a ref to a finished
 * tween does nothing. Killing only marks a record; the erase waits for the end of Advance, which
 * keeps indices valid while callbacks run.
 */
#include "engine/tween/tween.hpp"

// tweeny uses fixed-width integers without including their header.
#include <tweeny/tweeny.h>
#include <cstdint>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/opacity_group.hpp"

namespace engine {
namespace {

// tweeny keeps durations in 16-bit milliseconds and quantises progress to them, so every curve
// spans the longest it can and we seek it by fraction: the real duration lives in the record.
constexpr uint16_t kCurveSpan = 60000;

using Curve = tweeny::tween<float, float, float>;

enum class Kind : uint8_t { Move, MoveLocal, Scale, FadeSprite, FadeGroup, Int, Float };

// What a tween is made of; the record adds the curve, built once the ends are known (a
// default-made tweeny curve holds uninitialised values).
struct Params {
    // Zero means no tween; Find rejects it.
    uint32_t id = 0;
    Kind kind = Kind::Move;
    bool unscaled = false;
    // A dead record can stay in the list for a while, so lookups and counts have to skip it.
    bool dead = false;
    bool hasObject = false;  // ends with `object`
    Handle<GameObject> object;
    Handle<Component> component;  // the faded renderer or group
    double duration = 0.0;
    double elapsed = 0.0;
    // Advance passes over the record until a later frame, so a tween made just before the Animate
    // phase is not charged for time that passed before it existed.
    uint64_t madeOnFrame = 0;
    // Fades and number tweens use only x.
    Vec3 from{};
    Vec3 to{};
    Ease ease = Tween::kDefaultEase;
    std::function<void()> onComplete;
    std::function<void(int)> onInt;
    std::function<void(float)> onFloat;
};

struct Record : Params {
    Record(Params&& p, Curve&& c) : Params(std::move(p)), curve(std::move(c)) {}
    Curve curve;
};

struct State {
    std::vector<Record> records;  // ordered by id
    uint32_t nextId = 1;
    bool hooked = false;
    // Set while Advance walks the list; Clear must not empty it then.
    bool advancing = false;
    State() { records.reserve(256); }
};

// Never destroyed: components may kill tweens during static destruction at exit.
State& S() {
    static auto* s = new State();
    return *s;
}

// The curve must already have its end point, because via sets the easing of the last segment
// added. The one easing serves all three components.
void ApplyEase(Curve& c, Ease ease) {
    using namespace tweeny;
    switch (ease) {
        case Ease::Linear:
            c.via(easing::linear);
            break;
        case Ease::InQuad:
            c.via(easing::quadraticIn);
            break;
        case Ease::OutQuad:
            c.via(easing::quadraticOut);
            break;
        case Ease::InOutQuad:
            c.via(easing::quadraticInOut);
            break;
        case Ease::InCubic:
            c.via(easing::cubicIn);
            break;
        case Ease::OutCubic:
            c.via(easing::cubicOut);
            break;
        case Ease::InOutCubic:
            c.via(easing::cubicInOut);
            break;
        case Ease::InOutSine:
            c.via(easing::sinusoidalInOut);
            break;
        case Ease::InBack:
            c.via(easing::backIn);
            break;
        case Ease::OutBack:
            c.via(easing::backOut);
            break;
        case Ease::OutBounce:
            c.via(easing::bounceOut);
            break;
        case Ease::OutElastic:
            c.via(easing::elasticOut);
            break;
    }
}

// Eases from 0 to 1, so the result is a fraction: quadraticOut at 0.5 gives 0.75.
template <class Easing>
float Run(const Easing& easing, float t) {
    return easing.run(t, 0.0f, 1.0f);
}

// Mirrors the cases of ApplyEase without building a curve; a new Ease needs a case in both
// switches to look the same in both.
float EasedFraction(Ease ease, float t) {
    using namespace tweeny;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return Run(easing::quadraticIn, t);
        case Ease::OutQuad:
            return Run(easing::quadraticOut, t);
        case Ease::InOutQuad:
            return Run(easing::quadraticInOut, t);
        case Ease::InCubic:
            return Run(easing::cubicIn, t);
        case Ease::OutCubic:
            return Run(easing::cubicOut, t);
        case Ease::InOutCubic:
            return Run(easing::cubicInOut, t);
        case Ease::InOutSine:
            return Run(easing::sinusoidalInOut, t);
        case Ease::InBack:
            return Run(easing::backIn, t);
        case Ease::OutBack:
            return Run(easing::backOut, t);
        case Ease::OutBounce:
            return Run(easing::bounceOut, t);
        case Ease::OutElastic:
            return Run(easing::elasticOut, t);
    }
    return t;
}

// The end comes first, since both the duration and the easing apply to the segment that to() adds.
// A 0.5 second tween at 0.25 seconds seeks to 0.5, which is step 30000 of 60000.
Curve BuildCurve(const Params& p) {
    Curve c = tweeny::from(p.from.x, p.from.y, p.from.z).to(p.to.x, p.to.y, p.to.z);
    c.during(kCurveSpan);
    ApplyEase(c, p.ease);
    return c;
}

// Runs on every Make, but the flag lets the hooks be added only once, with the first tween.
void InstallHooks() {
    State& s = S();
    if (s.hooked) return;
    s.hooked = true;
    Engine::AddHook(Phase::Animate, [] { Tween::Advance(); });
    Engine::AddHook(Phase::Shutdown, [] { Tween::Clear(); });
}

TweenRef Make(Params p) {
    InstallHooks();
    State& s = S();
    p.id = s.nextId++;
    // On wrap the counter skips 0, which Find takes as no tween.
    if (s.nextId == 0) s.nextId = 1;
    p.madeOnFrame = Time::frameCount();
    uint32_t id = p.id;
    // The curve reads the ends from p, so it is built before p is moved into the list.
    Curve curve = BuildCurve(p);
    s.records.emplace_back(std::move(p), std::move(curve));
    return TweenRef(id);
}

// Binary search, which relies on the records being sorted by id. The pointer holds only until the
// list next grows or is erased from, so don't keep it across a callback.
Record* Find(uint32_t id) {
    if (id == 0) return nullptr;
    auto& list = S().records;
    auto it = std::lower_bound(list.begin(), list.end(), id,
                               [](const Record& r, uint32_t key) { return r.id < key; });
    if (it == list.end() || it->id != id || it->dead) return nullptr;
    return &*it;
}

// The start is the value at creation, not at the first step, so changes made to the target in
// between are overwritten. Negative seconds become 0, and such a tween finishes on its first step.
Params ForObject(GameObject& object, Kind kind, Vec3 from, Vec3 to, float seconds) {
    Params r;
    r.kind = kind;
    r.hasObject = true;
    r.object = Handle<GameObject>(&object);
    r.from = from;
    r.to = to;
    r.duration = std::max(0.0f, seconds);
    return r;
}

// A fade also checks its component, which may be gone while the object remains.
bool TargetAlive(const Params& r) {
    if (r.hasObject && !r.object) return false;
    if ((r.kind == Kind::FadeSprite || r.kind == Kind::FadeGroup) && !r.component) return false;
    return true;
}

// Writes `v` to the target, or hands it to the value callback.
void Write(size_t index, Vec3 v) {
    Record& r = S().records[index];
    switch (r.kind) {
        case Kind::Move:
            r.object->transform().SetPosition(v);
            break;
        case Kind::MoveLocal:
            r.object->transform().SetLocalPosition(v);
            break;
        case Kind::Scale:
            r.object->transform().SetLocalScale(v);
            break;
        case Kind::FadeSprite:
            // The cast rests on the kind: FadeSprite is set only by the Fade overload that stores
            // a SpriteRenderer.
            static_cast<SpriteRenderer*>(r.component.Get())->color.a = v.x;
            break;
        case Kind::FadeGroup:
            static_cast<OpacityGroup*>(r.component.Get())->alpha = v.x;
            break;
        case Kind::Int: {
            if (!r.onInt) break;
            // Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
            int value = static_cast<int>(std::lround(v.x));
            // The callback may start tweens (moving the list) or kill this one: call it from
            // a local and put it back only if the record is still there.
            auto callback = std::move(r.onInt);
            callback(value);
            // The list may have moved, but nothing is erased during the walk, so the index still
            // names this record. Find returns null if the callback killed it, and the local then
            // releases the captures.
            if (Record* again = Find(S().records[index].id); again && !again->onInt) {
                again->onInt = std::move(callback);
            }
            break;
        }
        case Kind::Float: {
            if (!r.onFloat) break;
            auto callback = std::move(r.onFloat);
            callback(v.x);
            if (Record* again = Find(S().records[index].id); again && !again->onFloat) {
                again->onFloat = std::move(callback);
            }
            break;
        }
    }
}

}  // namespace

// --- TweenRef ---

TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
    // Replaces an earlier callback; if the tween has already ended, the new one is dropped without
    // being run.
    if (Record* r = Find(_id)) r->onComplete = std::move(callback);
    return *this;
}

TweenRef& TweenRef::SetUnscaled(bool unscaled) {
    if (Record* r = Find(_id)) r->unscaled = unscaled;
    return *this;
}

TweenRef& TweenRef::SetEase(Ease ease) {
    if (Record* r = Find(_id)) {
        r->ease = ease;
        // Elapsed time is kept, so a change midway can make the value jump: halfway from Linear to
        // OutQuad goes from 0.5 to 0.75.
        ApplyEase(r->curve, ease);
    }
    return *this;
}

TweenRef& TweenRef::SetTarget(GameObject& object) {
    Record* r = Find(_id);
    // A tween of an object keeps the object it drives.
    if (r && (r->kind == Kind::Int || r->kind == Kind::Float)) {
        // From here on the tween ends without completing once the object is gone, and Tween::Kill
        // on that object finds it.
        r->hasObject = true;
        r->object = Handle<GameObject>(&object);
    }
    return *this;
}

// Already false inside the tween's own completion callback, as the record is marked dead first.
bool TweenRef::IsActive() const {
    return Find(_id) != nullptr;
}

// The target keeps the last value written, and the completion callback does not run.
void TweenRef::Kill() {
    if (Record* r = Find(_id)) r->dead = true;
}

// --- Tween ---

TweenRef Tween::Move(GameObject& object, Vec3 worldTo, float seconds) {
    return Make(ForObject(object, Kind::Move, object.transform().position(), worldTo, seconds));
}

TweenRef Tween::MoveLocal(GameObject& object, Vec3 localTo, float seconds) {
    return Make(
        ForObject(object, Kind::MoveLocal, object.transform().localPosition(), localTo, seconds));
}

TweenRef Tween::Scale(GameObject& object, float to, float seconds) {
    return ScaleTo(object, Vec3{to, to, to}, seconds);
}

TweenRef Tween::ScaleTo(GameObject& object, Vec3 to, float seconds) {
    return Make(ForObject(object, Kind::Scale, object.transform().localScale(), to, seconds));
}

TweenRef Tween::Fade(SpriteRenderer& sprite, float alpha, float seconds) {
    // The alpha travels in x, the component Write reads back for fades.
    Params r = ForObject(sprite.gameObject(), Kind::FadeSprite, Vec3{sprite.color.a, 0, 0},
                         Vec3{alpha, 0, 0}, seconds);
    r.component = Handle<Component>(&sprite);
    return Make(std::move(r));
}

TweenRef Tween::Fade(OpacityGroup& group, float alpha, float seconds) {
    Params r = ForObject(group.gameObject(), Kind::FadeGroup, Vec3{group.alpha, 0, 0},
                         Vec3{alpha, 0, 0}, seconds);
    r.component = Handle<Component>(&group);
    return Make(std::move(r));
}

// No object is attached, so the tween runs to its end unless it is killed, cleared or tied to an
// object with SetTarget.
TweenRef Tween::Int(int from, int to, float seconds, std::function<void(int)> onUpdate) {
    Params r;
    r.kind = Kind::Int;
    // The ends pass through float, which holds every whole number exactly only up to 16777216.
    r.from = Vec3{static_cast<float>(from), 0, 0};
    r.to = Vec3{static_cast<float>(to), 0, 0};
    r.duration = std::max(0.0f, seconds);
    r.onInt = std::move(onUpdate);
    return Make(std::move(r));
}

TweenRef Tween::Float(float from, float to, float seconds, std::function<void(float)> onUpdate) {
    Params r;
    r.kind = Kind::Float;
    r.from = Vec3{from, 0, 0};
    r.to = Vec3{to, 0, 0};
    r.duration = std::max(0.0f, seconds);
    r.onFloat = std::move(onUpdate);
    return Make(std::move(r));
}

// Also catches number tweens tied to the object by SetTarget. Only newly marked records are
// counted, so a second call straight after returns 0.
int Tween::Kill(const GameObject& object) {
    Handle<GameObject> target(const_cast<GameObject*>(&object));
    int killed = 0;
    for (Record& r : S().records) {
        if (r.dead || !r.hasObject || !(r.object == target)) continue;
        r.dead = true;
        ++killed;
    }
    return killed;
}

size_t Tween::Count() {
    size_t n = 0;
    for (const Record& r : S().records) n += r.dead ? 0 : 1;
    return n;
}

size_t Tween::CountOf(const GameObject& object) {
    Handle<GameObject> target(const_cast<GameObject*>(&object));
    size_t n = 0;
    for (const Record& r : S().records) n += (!r.dead && r.hasObject && r.object == target);
    return n;
}

void Tween::Clear() {
    // Completion callbacks are not run, but their captures are released here.
    for (Record& r : S().records) r.dead = true;
    // During a walk Advance is still indexing the list, so marking has to do; its final erase
    // removes the records.
    if (!S().advancing) S().records.clear();
}

void Tween::Advance() {
    State& s = S();
    if (s.records.empty()) return;  // most frames of play move nothing by a tween
    const uint64_t frame = Time::frameCount();
    const double scaled = Time::deltaTime();
    const double real = Time::unscaledDeltaTime();
    // Tweens made during this walk (by callbacks) join after `count` and wait for the next
    // frame, so walking by index is safe; callbacks may move the list, so index afresh.
    const size_t count = s.records.size();
    s.advancing = true;
    for (size_t i = 0; i < count; ++i) {
        Record& r = s.records[i];
        if (r.dead || r.madeOnFrame >= frame) continue;
        if (!TargetAlive(r)) {
            // The target went away: the tween ends with no last write and no completion callback.
            r.dead = true;
            continue;
        }
        r.elapsed += r.unscaled ? real : scaled;
        // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0 and
        // still finish a 1 second tween. It also makes a zero duration done at once, so the
        // division below never sees 0.
        bool done = r.elapsed + 1e-6 >= r.duration;
        float progress = done ? 1.0f : static_cast<float>(r.elapsed / r.duration);
        const auto& values = r.curve.seek(progress, true);
        // The last step takes the stored end itself, so the target lands on it without curve
        // rounding. The value is copied out before Write, whose callbacks may move the record and
        // its curve.
        Vec3 v = done ? r.to : Vec3{std::get<0>(values), std::get<1>(values), std::get<2>(values)};
        Write(i, v);
        // The old reference may dangle after Write, so the record is fetched again.
        Record& after = s.records[i];
        if (!done || after.dead) continue;
        after.dead = true;
        if (after.onComplete) {
            // Moved to a local because the callback may start tweens and so move the record that
            // held it.
            auto callback = std::move(after.onComplete);
            callback();
        }
    }
    s.advancing = false;
    // Erasing keeps the remaining order, which Find's binary search needs.
    std::erase_if(s.records, [](const Record& r) { return r.dead; });
}

// Only the input is clamped; back and elastic easings can still return values outside 0 to 1.
float Tween::Eased(Ease ease, float t) {
    return EasedFraction(ease, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace engine
