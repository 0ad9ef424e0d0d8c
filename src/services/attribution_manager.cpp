/*
 * Keeps one sender alive across scenes and turns each kind of ad moment into named events for the
 * attribution service. Awake settles which copy stays and picks its service, Start hands that
 * service the key and starts it, and SentEvent maps a type to names that pass through Send to the
 * trace and then the service. Awake must run before Start, which uses the service unchecked.
 */
#include "services/attribution_manager.hpp"

#include <cctype>

#include <spdlog/spdlog.h>

#include "common/trace.hpp"
#include "engine/core/game_object.hpp"
#include "services/services_config.hpp"

namespace {

// A real developer key is 22 letters and digits.
bool LooksLikeDeveloperKey(const std::string& key) {
    if (key.size() != 22) return false;
    // The bytes are read as unsigned because isalnum is undefined for the negative values a plain
    // char can hold.
    for (unsigned char c : key) {
        if (!std::isalnum(c)) return false;
    }
    return true;
}

}  // namespace

AttributionManager* AttributionManager::_this() {
    if (!_live) {
        auto* go = engine::GameObject::Create("AttributionManager");
        // Set here as well as in Awake, so a second call finds this component whether or not Awake
        // has run.
        _live = engine::Handle<AttributionManager>(go->AddComponent<AttributionManager>());
    }
    return _live.Get();
}

void AttributionManager::UseService(std::shared_ptr<IAttributionService> service) {
    _serviceForNew = std::move(service);
}

void AttributionManager::Awake() {
    // A handle that already names this component does not make it a duplicate.
    if (_live && _live.Get() != this) {
        // Keeps Start and SentEvent quiet if they are still called on this copy, which never gets
        // a service.
        _duplicate = true;
        engine::GameObject::Destroy(&gameObject());
        return;
    }
    _live = engine::Handle<AttributionManager>(this);
    gameObject().DontDestroyOnLoad();
    if (_serviceForNew) {
        _service = _serviceForNew;
    } else {
        _service = std::make_shared<FileAttributionService>(
            ServicesDataFolder() / ServicesConfig::Current().attribution.file);
    }
}

void AttributionManager::Start() {
    if (_duplicate) return;
    const std::string& key = ServicesConfig::Current().attribution.developerKey;
    // Name the setting, never its value.
    if (key.empty()) {
        spdlog::info("Attribution developer key not set; events are recorded on this machine only");
    } else if (!LooksLikeDeveloperKey(key)) {
        spdlog::warn("Attribution developer key is not 22 letters and digits");
    }
    // Init goes first because the file service's "started" line reports whether a key was given. A
    // key of the wrong shape is still passed on.
    _service->Init(key, "");
    _service->Start();
}

void AttributionManager::Send(const std::string& name) {
    if (Trace::enabled()) Trace::Emit("attribution", {{"name", name}});
    _service->SendEvent(name, {});
}

void AttributionManager::SentEvent(AttributionType type) {
    if (_duplicate || !_service) return;
    switch (type) {
        case AttributionType::show_banner:
            Send(af_ad_revenue);
            Send(show_banner);
            break;
        case AttributionType::af_ad_revenue:
            break;
        case AttributionType::af_inters_ad_eligible:
            Send(af_inters_ad_eligible);
            break;
        case AttributionType::af_inters_api_called:
            Send(af_inters_api_called);
            break;
        case AttributionType::af_inters_displayed:
            Send(af_ad_revenue);
            Send(af_inters_displayed);
            break;
        case AttributionType::af_rewarded_ad_eligible:
            Send(af_rewarded_ad_eligible);
            break;
        case AttributionType::af_rewarded_api_called:
            Send(af_rewarded_api_called);
            break;
        case AttributionType::af_rewarded_ad_displayed:
            Send(af_ad_revenue);
            Send(af_rewarded_ad_displayed);
            break;
    }
}
