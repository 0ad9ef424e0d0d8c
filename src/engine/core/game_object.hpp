#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class GameObject;

// Placement of a scene object: parent-relative position, rotation (degrees about z) and scale,
// and the order of its children (the drawing order of UI siblings).
//
// The world position, rotation and scale are remembered once worked out, and worked out again
// only after a local value of this transform or of one of its parents changed (or a parent
// changed): the answer is the same number the walk up the parents gives, only not paid for on
// every question.
class Transform {
public:
    GameObject& gameObject() const { return *_owner; }

    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) {
        if (SameBits(p, _localPosition)) return;
        _localPosition = p;
        MarkMoved();
    }
    float localRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees) {
        if (SameBits(degrees, _localRotation)) return;
        _localRotation = degrees;
        // Already stale, it stays so: by a turn alone or not, as it was.
        if (_stale) return;
        // A turn changes neither the world position nor the scale.
        MarkSubtreeStale();
        _turnedOnly = true;
    }
    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) {
        if (SameBits(s, _localScale)) return;
        _localScale = s;
        MarkMoved();
    }

    Vec3 position() const {
        if (_stale) WorkOutWorld();
        return _worldPosition;
    }
    void SetPosition(Vec3 world);
    float rotation() const {
        if (_stale) WorkOutWorld();
        return _worldRotation;
    }
    void SetRotation(float worldDegrees);
    Vec3 lossyScale() const {
        if (_stale) WorkOutWorld();
        return _worldScale;
    }
    // Goes up whenever the world position, rotation or scale may have changed, so a reader that
    // copies them (the physics phase) can tell a transform that stood still since it looked.
    uint32_t worldVersion() const { return _worldVersion; }
    // Physics bookkeeping, not for game code. A transform with a watcher (the physics world's
    // record of a collider on it) calls watchMoved with it when the version above goes up after
    // the world values were last worked out, so the physics phase visits only colliders that may
    // have moved. Each version goes up once before a read, so the watcher reads the world values
    // after each call to hear of the next change.
    static constexpr uint32_t kNoWatcher = UINT32_MAX;
    static inline void (*watchMoved)(uint32_t watcher) = nullptr;
    uint32_t watcher() const { return _watcher; }
    // True while the world values are stale only because this transform's own rotation changed
    // since they were last worked out: the world position and scale are still what they were.
    bool turnedOnly() const { return _stale && _turnedOnly; }
    void SetWatcher(uint32_t watcher) { _watcher = watcher; }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return _parent; }
    // Moves this object under `parent` (null: the top level). With worldPositionStays the
    // object keeps its world placement; otherwise it keeps its local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    size_t childCount() const { return _children.size(); }
    Transform* GetChild(size_t i) const { return i < _children.size() ? _children[i] : nullptr; }
    const std::vector<Transform*>& children() const { return _children; }
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Transform* Find(std::string_view childName) const;

private:
    friend class GameObject;
    friend class Scene;
    explicit Transform(GameObject* owner) : _owner(owner) {}
    void DetachFromParent();

    template <class T>
    static bool SameBits(const T& a, const T& b) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    // A local value or the parent changed: this transform's and its children's remembered world
    // values are stale. A stale transform's children are stale too, so the walk stops there.
    void MarkMoved() {
        if (!_stale) {
            MarkSubtreeStale();
        } else {
            _turnedOnly = false;
        }
    }
    void MarkSubtreeStale();
    void WorkOutWorld() const;
    // The local rotation turned onto a local vector, with the cosine and sine kept for the angle.
    Vec3 RotateLocal(Vec3 v) const;

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{};
    float _localRotation = 0.0f;
    Vec3 _localScale{1.0f, 1.0f, 1.0f};
    mutable bool _stale = true;
    // Stale by a change of the local rotation alone (see turnedOnly): working out the world
    // values again is then a sum. Every other change, to this transform or a parent, clears it;
    // a change above a stale parent does not reach here, but this can only be set while the
    // parents are up to date (working out a world value works out the parents'), and a parent
    // going stale marks its children.
    mutable bool _turnedOnly = false;
    // Every child is stale (and not by a turn alone) since this transform last marked them: a
    // child's world values worked out, or a new child, clears it. Spares marking children that
    // nobody asked about again every time this one goes stale.
    mutable bool _childrenMarked = false;
    uint32_t _worldVersion = 1;
    uint32_t _watcher = kNoWatcher;
    mutable Vec3 _worldPosition{};
    mutable float _worldRotation = 0.0f;
    mutable Vec3 _worldScale{1.0f, 1.0f, 1.0f};
    mutable float _turnDegrees = 0.0f;  // the angle _turnCos and _turnSin belong to
    mutable float _turnCos = 1.0f;
    mutable float _turnSin = 0.0f;
};

// A scene object: a name, a tag, an active flag, a transform and components. The scene owns
// every scene object; everyone else holds a Handle. Destroy() takes effect at the end of the
// frame.
class GameObject final : public Object {
public:
    // A new, empty, active object at the top level of the scene.
    static GameObject* Create(std::string name = "GameObject");
    // Requests destruction of `object` and its children at the end of the frame.
    static void Destroy(GameObject* object);
    // A copy of `original`: the original's template is built again and the copy takes the
    // original's parent-relative transform and active flag. Null (and a log line) for an
    // object that was not built from a template.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // The first active object with this name / tag, or null.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool activeSelf() const { return _active; }
    bool activeInHierarchy() const {
        return _liveGeneration == hierarchyGeneration ? _live : WorkOutLive();
    }
    void SetActive(bool active);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Survives the loading of another scene (only meaningful on top-level objects).
    void DontDestroyOnLoad() { _keepOnLoad = true; }
    bool keptOnLoad() const { return _keepOnLoad; }

    // The template this object was built from ("" for a plain object).
    const std::string& templatePath() const { return _templatePath; }
    void SetTemplatePath(std::string path) { _templatePath = std::move(path); }

    bool destroyRequested() const { return _destroyRequested; }

private:
    friend class Scene;
    friend class Transform;
    explicit GameObject(std::string name);

    void Attach(std::unique_ptr<Component> component);
    void PropagateActivation();
    // Any active flag or parent changed somewhere: every remembered activeInHierarchy is stale.
    static void HierarchyChanged() {
        ++hierarchyGeneration;
        ++Component::stateGeneration;
    }
    bool WorkOutLive() const;
    // Bumped by every change of an active flag or a parent. The frame asks activeInHierarchy
    // of every component's object, and in a steady frame nothing changes, so each object
    // remembers its answer for the generation it was worked out in.
    static inline uint64_t hierarchyGeneration = 1;

    std::string _name;
    std::string _tag = "Untagged";
    bool _active = true;
    bool _keepOnLoad = false;
    bool _destroyRequested = false;
    // activeInHierarchy as last worked out, and the hierarchy's generation it holds for.
    mutable bool _live = false;
    mutable uint64_t _liveGeneration = 0;
    std::string _templatePath;
    Transform _transform{this};
    std::vector<std::unique_ptr<Component>> _components;
};

inline Transform& Component::transform() const {
    return _gameObject->transform();
}

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.children()) {
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (Transform* child : _transform.children()) {
        child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
}

// While a build scope is open, components added to objects do not wake: their Awake hooks run
// together, in the order the components were added, when the outermost scope closes. Template
// copies and scene set-up run inside one, so hooks see the whole new tree.
class BuildScope {
public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine
