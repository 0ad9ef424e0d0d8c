#pragma once

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "services/ad_service.hpp"

// An ad service a test scripts by hand: it records every call with the game time it came at,
// answers readiness from two flags, and sends an event only when the test fires one. Loads
// succeed at once unless `failLoads` is set. Showing a ready video plays it: the test then
// finishes it (reward, then close) or closes it early.
class FakeAdService final : public IAdService {
public:
    struct Call {
        std::string what;
        double at = 0.0;
    };
    std::vector<Call> calls;
    IAdServiceListener* listener = nullptr;
    bool rewardedReady = false;
    bool interstitialReady = false;
    // Start-up answered at once.
    bool answerInit = true;
    // Loads answered at once: failing with this code when set, else loaded.
    bool answerLoads = true;
    bool failLoads = false;
    int errorCode = -1009;

    void SetListener(IAdServiceListener* l) override { listener = l; }
    void SetSdkKey(std::string_view) override { Record("sdk_key"); }
    void InitializeSdk() override {
        Record("init");
        if (answerInit && listener) listener->OnSdkInitialized();
    }
    void LoadInterstitial(const std::string& unit) override {
        Record("load_interstitial");
        if (!answerLoads || !listener) return;
        if (failLoads) {
            listener->OnInterstitialLoadFailed(unit, errorCode);
        } else {
            interstitialReady = true;
            listener->OnInterstitialLoaded(unit);
        }
    }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    void ShowInterstitial(const std::string&) override {
        Record("show_interstitial");
        interstitialReady = false;
    }
    void LoadRewarded(const std::string& unit) override {
        Record("load_rewarded");
        if (!answerLoads || !listener) return;
        if (failLoads) {
            listener->OnRewardedLoadFailed(unit, errorCode);
        } else {
            rewardedReady = true;
            listener->OnRewardedLoaded(unit);
        }
    }
    bool IsRewardedReady(const std::string&) const override { return rewardedReady; }
    void ShowRewarded(const std::string&) override {
        Record("show_rewarded");
        rewardedReady = false;
    }
    void CreateBannerTopCenter(const std::string&) override { Record("banner_create"); }
    void ShowBanner(const std::string&) override { Record("banner_show"); }
    void HideBanner(const std::string&) override { Record("banner_hide"); }

    // The service's start-up answer.
    void Initialized() { listener->OnSdkInitialized(); }
    // The shown video watched to its end, then closed.
    void FinishVideo() {
        listener->OnRewardedDisplayed("");
        listener->OnRewardedReceived("");
        listener->OnRewardedHidden("");
    }
    // The shown video closed before its reward.
    void CloseVideoEarly() {
        listener->OnRewardedDisplayed("");
        listener->OnRewardedHidden("");
    }

    // Game times of the calls named `what`.
    std::vector<double> TimesOf(const std::string& what) const {
        std::vector<double> out;
        for (const Call& c : calls) {
            if (c.what == what) out.push_back(c.at);
        }
        return out;
    }

private:
    void Record(std::string what) { calls.push_back({std::move(what), engine::Time::time()}); }
};
