#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"

// A lazily created single instance of a plain class.
template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance) instance.reset(new T());
        return *instance;
    }
    // Replaces the instance with a new one; the old one is dropped.
    static void ResetKey() { instance.reset(new T()); }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> instance;
};

namespace detail {
// The unqualified class name of T ("Pooling"), for naming the object Instance creates.
std::string ShortTypeName(const std::type_info& type);
}  // namespace detail

// A single instance of a component: placed in the scene by the author (with preInstantiate
// set, it registers itself when created) or created on first access.
template <class T>
class SingletonComponent : public engine::Component {
public:
    // Set by the author for a component placed in the scene; code-made ones keep false.
    bool preInstantiate = false;

    static T* Instance() {
        if (!instance) {
            auto* go = engine::GameObject::Create(detail::ShortTypeName(typeid(T)));
            // The new component does not register itself (preInstantiate is false); take it.
            T* made = go->AddComponent<T>();
            instance = engine::Handle<T>(made);
        }
        return instance.Get();
    }
    static bool Exists() { return static_cast<bool>(instance); }

    void Awake() override {
        if (!preInstantiate) return;
        instance = engine::Handle<T>(static_cast<T*>(this));
    }

protected:
    static inline engine::Handle<T> instance;
};

// Keeps the scene object it sits on alive when another scene is loaded.
class KeepOnSceneLoad : public engine::Component {
public:
    void Awake() override { gameObject().DontDestroyOnLoad(); }
};
