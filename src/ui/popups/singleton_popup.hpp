#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "ui/popups/base_popup.hpp"
#include "ui/popups/popup_manager_vel.hpp"

namespace VelPlugins {

// Gives popup class T its accessor: the live copy, or a new one made from T's template.
template <class T>
class SingletonPopup : public BasePopup {
public:
    // The live copy of T: the one already known, else an active one in the scene, else a new
    // copy of T's template (null when T has none: a configuration error).
    static T* Instance() {
        T* known = _instance.Get();
        if (known && !known->gameObject().destroyRequested()) return known;
        for (const auto& object : engine::Scene::Get().objects()) {
            if (object->destroyRequested() || !object->activeInHierarchy()) continue;
            if (T* found = object->GetComponent<T>()) {
                _instance = engine::Handle<T>(found);
                return found;
            }
        }
        if (PopupManagerVel* manager = PopupManagerVel::Instance()) {
            _instance = engine::Handle<T>(manager->template CheckInstancePopupPrebab<T>());
        }
        return _instance.Get();
    }
    // Whether a live copy exists, without making one.
    static bool Exists() {
        T* known = _instance.Get();
        return known && !known->gameObject().destroyRequested();
    }

    void Awake() override { BasePopup::Awake(); }

private:
    static inline engine::Handle<T> _instance;
};

}  // namespace VelPlugins
