// The ad mediation service as the ad manager sees it: a few calls per ad unit, and the events
// the service sends back. Every event is delivered on the main thread, between frames; a
// service never calls back from inside one of its own calls (so the ad manager may call the
// service again from any handler).
#pragma once

#include <string>
#include <string_view>

// The events of the service. The ad manager is the only listener.
class IAdServiceListener {
public:
    virtual ~IAdServiceListener() = default;

    virtual void OnSdkInitialized() = 0;

    virtual void OnInterstitialLoaded(const std::string& unit) = 0;
    virtual void OnInterstitialLoadFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnInterstitialDisplayFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnInterstitialDisplayed(const std::string& unit) = 0;
    virtual void OnInterstitialHidden(const std::string& unit) = 0;

    virtual void OnRewardedLoaded(const std::string& unit) = 0;
    virtual void OnRewardedLoadFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnRewardedDisplayFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnRewardedDisplayed(const std::string& unit) = 0;
    virtual void OnRewardedClicked(const std::string& unit) = 0;
    virtual void OnRewardedHidden(const std::string& unit) = 0;
    // Sent before the hidden event of the same video, and only for a video watched to its end.
    virtual void OnRewardedReceived(const std::string& unit) = 0;
};

class IAdService {
public:
    virtual ~IAdService() = default;

    virtual void SetListener(IAdServiceListener* listener) = 0;
    virtual void SetSdkKey(std::string_view key) = 0;
    // Answers with OnSdkInitialized.
    virtual void InitializeSdk() = 0;

    // Answers with a loaded or a load-failed event.
    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    // Answers with displayed (then hidden when the player closes it) or display-failed.
    virtual void ShowInterstitial(const std::string& unit) = 0;

    virtual void LoadRewarded(const std::string& unit) = 0;
    virtual bool IsRewardedReady(const std::string& unit) const = 0;
    virtual void ShowRewarded(const std::string& unit) = 0;

    // The banner strip at the top centre of the screen, black behind the ad.
    virtual void CreateBannerTopCenter(const std::string& unit) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;
};
