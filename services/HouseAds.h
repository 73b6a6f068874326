#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controller/PlatformServices.h"

class velkuranoViewController;
class Overlay;
class RunLoop;

// The banner as the controller holds it.
class BannerView {
public:
    float width = 0.0f;
    float height = 0.0f;
    bool hidden = false;
    bool attached = false;
    // Times it was attached to the view.
    int attachCount = 0;
    // A house ad came in; a banner without one stays empty.
    bool loaded = false;
};
// A loaded full-screen ad; at most one of each kind is held.
class InterstitialAd {};
class RewardedAd {};

// How the house ads behave: whether they come at all, which step fails, and
// their timings in seconds.
struct AdKnobs {
    bool fill = true;
    bool failLoad = false;
    bool failPresent = false;
    double loadSeconds = 1.0;
    double closeSeconds = 5.0;
    double videoSeconds = 15.0;
};

// Ads of our own in place of an ad network: a banner strip, a full-screen
// interstitial that closes after a few seconds, and a rewarded video that
// counts down and then pays. Nothing is downloaded and nothing about the
// player is kept or sent. Loads and every callback arrive later through the
// main queue; full-screen ads are spaced on the controller's monotonic
// clock (curSpanTime).
class HouseAds final : public AdService {
public:
    // Loads finish on the run loop's timers, their callbacks through its
    // main queue.
    HouseAds(velkuranoViewController& controller, Overlay& overlay, RunLoop& loop, AdKnobs knobs);
    ~HouseAds() override;

    void initAds() override;
    void showInterstitial(bool afterOnline) override;
    void showVideo() override;
    void showAd() override;
    void hideAd() override;
    void loadRewardedVideoAd() override;

    void createBannerView();
    void requestNewInterstitial();
    void onVideoWatched();

    static constexpr int64_t kOnlineSpacing = 90000;
    static constexpr int64_t kOfflineSpacing = 120000;

private:
    void addBannerViewToView(BannerView& banner);
    void ShowBanner();
    void Present(bool rewarded);
    void AboutToPresent();
    void Dismissed(const void* ad);
    void CleanUp(const void* ad);
    // Runs fn through the main queue once `delay` seconds have passed.
    void After(double delay, std::function<void()> fn);

    velkuranoViewController& m_c;
    Overlay& m_overlay;
    RunLoop& m_loop;
    AdKnobs m_knobs;
    std::vector<int> m_timers;
    // The full-screen ad presented and not yet dismissed or failed.
    const void* m_onScreen = nullptr;
    bool m_bLoadingInterstitial = false;
    bool m_bLoadingRewarded = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
