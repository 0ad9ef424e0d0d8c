// Sends named events without values to the attribution service: ad eligibility, ad requests
// and ad displays, each display preceded by the revenue marker "af_ad_revenue". One sender lives
// for the whole run (kept across scene loads); later copies destroy themselves. Every event sent
// is also put into the event trace ("attribution").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "services/attribution_service.hpp"

enum class AttributionType : std::int32_t {
    show_banner = 0,
    af_ad_revenue = 1,
    af_inters_ad_eligible = 2,
    af_inters_api_called = 3,
    af_inters_displayed = 4,
    af_rewarded_ad_eligible = 5,
    af_rewarded_api_called = 6,
    af_rewarded_ad_displayed = 7,
};

class AttributionManager : public engine::Component {
public:
    // The single live sender; made (and kept across scene loads) when there is none.
    static AttributionManager* _this();
    // The service the senders created from now on talk to; null (the default) for the desktop
    // stand-in writing ServicesConfig's attribution file in the data folder.
    static void UseService(std::shared_ptr<IAttributionService> service);

    // Sends the events of `type`: the display kinds and the banner send "af_ad_revenue" first;
    // af_ad_revenue alone sends nothing.
    void SentEvent(AttributionType type);

    void Awake() override;
    void Start() override;

private:
    void Send(const std::string& name);

    static inline engine::Handle<AttributionManager> _live;
    static inline std::shared_ptr<IAttributionService> _serviceForNew;

    std::string show_banner = "show_banner";
    std::string af_ad_revenue = "af_ad_revenue";
    std::string af_inters_ad_eligible = "af_inters_ad_eligible";
    std::string af_inters_api_called = "af_inters_api_called";
    std::string af_inters_displayed = "af_inters_displayed";
    std::string af_rewarded_ad_eligible = "af_rewarded_ad_eligible";
    std::string af_rewarded_api_called = "af_rewarded_api_called";
    std::string af_rewarded_ad_displayed = "af_rewarded_ad_displayed";

    std::shared_ptr<IAttributionService> _service;
    bool _duplicate = false;
};
