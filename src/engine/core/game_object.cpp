/*
 * Keeps a tree of transforms and the active state of the objects that own them, computing both
 * lazily. A change to a local value or a parent marks world values stale down the tree, and the
 * next read recomputes them through the parents. Active state is cached against a hierarchy
 * generation, so code that writes an active flag or a parent must call HierarchyChanged before
 * asking again. Changes of effective state then travel down through PropagateActivation, which
 * wakes or refreshes components, while an open BuildScope holds their first wake back.
 */
#include "engine/core/game_object.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Turns v about z and leaves z alone: 90 degrees takes (1, 0) to (0, 1). InverseTransformPoint
// uses it with the negated angle, which the cosine and sine cached by RotateLocal do not fit.
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float c = std::cos(degrees * kDegToRad);
    float s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

float SafeDivide(float value, float by) {
    return by == 0.0f ? 0.0f : value / by;
}

}  // namespace

// --- Transform ---

Vec3 Transform::RotateLocal(Vec3 v) const {
    const float degrees = _localRotation;
    if (degrees == 0.0f) return v;
    // Written as a negated equality so that a NaN angle, equal to nothing, is recomputed rather
    // than matched to the cache.
    if (!(degrees == _turnDegrees)) {
        _turnCos = std::cos(degrees * kDegToRad);
        _turnSin = std::sin(degrees * kDegToRad);
        _turnDegrees = degrees;
    }
    const float c = _turnCos;
    const float s = _turnSin;
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Scale, then rotation, then position, repeated up the parents. With position (10, 0), rotation 90
// and scale 2, the local point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 Transform::TransformPoint(Vec3 p) const {
    Vec3 scaled{p.x * _localScale.x, p.y * _localScale.y, p.z * _localScale.z};
    Vec3 inParent = _localPosition + RotateLocal(scaled);
    return _parent ? _parent->TransformPoint(inParent) : inParent;
}

void Transform::MarkSubtreeStale() {
    _stale = true;
    _turnedOnly = false;
    ++_worldVersion;
    // Runs only on the step from fresh to stale, because MarkMoved does not come here for a
    // transform that is already stale.
    if (_watcher != kNoWatcher) watchMoved(_watcher);
    if (_childrenMarked) return;
    for (Transform* child : _children) child->MarkMoved();
    _childrenMarked = true;
}

void Transform::WorkOutWorld() const {
    if (_turnedOnly) {
        // The same sum as below; the position and scale stand.
        _worldRotation = _localRotation + (_parent ? _parent->rotation() : 0.0f);
        // These flags are cleared after the parent's rotation has been read, and the parent must
        // then forget that its children are marked: this one is fresh again and has to hear of the
        // next change.
        _turnedOnly = false;
        _stale = false;
        if (_parent) _parent->_childrenMarked = false;
        return;
    }
    if (_parent) {
        _worldPosition = _parent->TransformPoint(_localPosition);
        _worldRotation = _localRotation + _parent->rotation();
        Vec3 p = _parent->lossyScale();
        _worldScale = {p.x * _localScale.x, p.y * _localScale.y, p.z * _localScale.z};
    } else {
        _worldPosition = _localPosition;
        // Adding 0.0f turns a local -0.0f into +0.0f, so this path gives the same bits as the
        // rotation-only sum above.
        _worldRotation = _localRotation + 0.0f;
        _worldScale = _localScale;
    }
    _stale = false;
    if (_parent) _parent->_childrenMarked = false;
}

// Undoes TransformPoint in reverse, outermost parent first: (10, 2) in the example there goes back
// through (0, 2) and (2, 0) to (1, 0). An axis with zero scale cannot be undone and yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    Vec3 unrotated = Rotate(inParent - _localPosition, -_localRotation);
    return {SafeDivide(unrotated.x, _localScale.x), SafeDivide(unrotated.y, _localScale.y),
            SafeDivide(unrotated.z, _localScale.z)};
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(float worldDegrees) {
    // Angles are not wrapped: a world rotation of 90 under a parent at 30 is stored as 60, and 10
    // under 350 as -340.
    SetLocalRotation(worldDegrees - (_parent ? _parent->rotation() : 0.0f));
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
    MarkMoved();
    GameObject::HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // Walking up from the new parent finds this transform if it is the parent itself or one of its
    // ancestors; linking then would make a loop that the recursive walks never leave.
    for (Transform* t = parent; t; t = t->_parent) {
        if (t == this) {
            spdlog::error("cannot put '{}' under its own child", _owner->name());
            return;
        }
    }
    // The live state and world placement must be read before the detach, since afterwards they
    // would be worked out without the old parent.
    bool wasLive = _owner->activeInHierarchy();
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();

    DetachFromParent();
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        // The new child may have been fresh or turned only, so the parent cannot go on assuming
        // that all its children are marked.
        parent->_childrenMarked = false;
    }
    MarkMoved();
    GameObject::HierarchyChanged();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->lossyScale() : Vec3{1.0f, 1.0f, 1.0f};
        // World scale 2 under a parent scale of 4 becomes 0.5 locally. Where the parent's z scale
        // is 0, the local z scale is kept.
        SetLocalScale({SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                       ps.z == 0.0f ? _localScale.z : worldScale.z / ps.z});
    }
    if (wasLive != _owner->activeInHierarchy()) _owner->PropagateActivation();
}

size_t Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    const auto& s = _parent->_children;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so any large index means last: in A, B, C, moving A to index 3
    // clamps to 2 and gives B, C, A. Order has no effect on world values, so nothing is marked
    // stale.
    index = std::min(index, s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(_parent->_children.size());
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : _children) {
        if (c->_owner->name() == childName) return c;
    }
    return nullptr;
}

// --- GameObject ---

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return Scene::Get().Adopt(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->_destroyRequested) return;
    object->_destroyRequested = true;
    Scene::Get().QueueDestroy(object);
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
    if (original._templatePath.empty()) {
        spdlog::error("cannot copy '{}': it was not built from a template", original._name);
        return nullptr;
    }
    GameObject* copy = nullptr;
    {
        // Holds back the Awake hooks until the copy has its active flag, placement and parent.
        // They run when this block closes, before the return, unless the caller has a scope of its
        // own open.
        BuildScope scope;
        copy = Templates::Instantiate(original._templatePath);
        if (!copy) return nullptr;
        copy->_active = original._active;
        // The flag was written directly rather than through SetActive, so the cached active states
        // must be invalidated here.
        HierarchyChanged();
        copy->_transform.SetLocalPosition(original._transform._localPosition);
        copy->_transform.SetLocalRotation(original._transform._localRotation);
        copy->_transform.SetLocalScale(original._transform._localScale);
        if (parent) copy->_transform.SetParent(parent, false);
    }
    return copy;
}

GameObject* GameObject::Find(std::string_view name) {
    for (const auto& o : Scene::Get().objects()) {
        if (o->_name == name && !o->_destroyRequested && o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& o : Scene::Get().objects()) {
        if (o->_tag == tag && !o->_destroyRequested && o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

bool GameObject::WorkOutLive() const {
    const Transform* parent = _transform._parent;
    // Asking the parent fills its cache too, so siblings asked later in the same generation stop
    // there.
    _live = _active && (!parent || parent->_owner->activeInHierarchy());
    _liveGeneration = hierarchyGeneration;
    return _live;
}

void GameObject::SetActive(bool active) {
    if (_active == active) return;
    bool wasLive = activeInHierarchy();
    _active = active;
    HierarchyChanged();
    // Under an inactive parent the flag changes but the effective state does not, so no component
    // is touched.
    if (wasLive != activeInHierarchy()) PropagateActivation();
}

void GameObject::PropagateActivation() {
    bool live = activeInHierarchy();
    Scene& scene = Scene::Get();
    // Hooks may add components or children: index afresh.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (!live) c->StopAllRoutines();
        if (live && !c->awoken()) {
            // During a build the component stays unawoken here; Attach has queued it for the end
            // of the outermost scope.
            if (scene.buildDepth == 0) c->RunAwake();
        } else {
            c->RefreshEnabledState();
        }
    }
    for (size_t i = 0; i < _transform._children.size(); ++i) {
        GameObject& child = _transform._children[i]->gameObject();
        // A child switched off by its own flag is inactive before and after, and so is everything
        // below it.
        if (child._active) child.PropagateActivation();
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner must be set before registration and Awake, as the component reaches its transform
    // and siblings through it.
    c->_gameObject = this;
    _components.push_back(std::move(component));
    Scene& scene = Scene::Get();
    scene.RegisterComponent(c);
    if (scene.buildDepth > 0) {
        scene.QueueAwake(c);
    } else if (activeInHierarchy()) {
        c->RunAwake();
    }
}

// --- BuildScope ---

BuildScope::BuildScope() {
    Scene::Get().buildDepth += 1;
}

BuildScope::~BuildScope() {
    Scene& scene = Scene::Get();
    // Lowered before the queue runs, so a component that a hook adds to an active object wakes at
    // once instead of being queued.
    scene.buildDepth -= 1;
    if (scene.buildDepth == 0) scene.RunQueuedAwakes();
}

}  // namespace engine
