/*
 * Provides banner, interstitial and rewarded-video ads as overlay content, with loading, fill and
 * failures timed and decided by the AdKnobs. State is split: the view controller holds the banner
 * and ad objects, bAdShowing and the interstitial times, while this object holds the loading
 * flags, the ad on screen and pending timers. All delayed work goes through After, which guards
 * each callback with m_alive and records its timers so the destructor can remove them. Present
 * shows an ad as an overlay panel, and Dismissed or CleanUp release it and request the next
 * interstitial.
 */
#include "services/HouseAds.h"

#include "controller/velkuranoViewController.h"
#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/Sound.h"
#include "engine/system/Clock.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "platform/RunLoop.h"
#include "services/Overlay.h"

namespace {

constexpr const char* kBannerText = "Velkurano: race a friend on a channel of your own!";

}  // namespace

HouseAds::HouseAds(velkuranoViewController& controller, Overlay& overlay, RunLoop& loop,
                   AdKnobs knobs)
    : m_c(controller), m_overlay(overlay), m_loop(loop), m_knobs(knobs) {}

HouseAds::~HouseAds() {
    *m_alive = false;
    // Timers still pending would call into this object, so they are removed.
    for (int id : m_timers) {
        m_loop.RemoveTimer(id);
    }
}

void HouseAds::After(double delay, std::function<void()> fn) {
    auto guarded = [alive = std::weak_ptr<bool>(m_alive), fn = std::move(fn)] {
        if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
            fn();
        }
    };
    // A zero or negative delay still runs later through the queue, never inside the caller.
    if (delay <= 0.0) {
        m_loop.Queue().Post(std::move(guarded));
        return;
    }
    // A repeating timer that takes itself off at its first firing.
    auto id = std::make_shared<int>(0);
    *id = m_loop.AddRepeatingTimer(delay, sys::MonotonicTime(),
                                   [this, id, guarded = std::move(guarded)] {
                                       // The id is shared because it is known only after
                                       // AddRepeatingTimer returns. The timer removes itself and
                                       // its record, then posts the guarded call instead of
                                       // running it inside the timer.
                                       m_loop.RemoveTimer(*id);
                                       std::erase(m_timers, *id);
                                       m_loop.Queue().Post(guarded);
                                   });
    // Recorded so the destructor can remove the timer if it never fires.
    m_timers.push_back(*id);
}

void HouseAds::initAds() {
    m_c.bAdShowing = true;
    // Sets the last interstitial time back by exactly the online spacing, and showInterstitial
    // compares strictly: with curSpanTime 1000 the difference is the spacing itself, so the ad
    // becomes due once curSpanTime passes 1000.
    m_c.lastInterstitialTime = m_c.curSpanTime - kOnlineSpacing;
    // The client is ready at once; its completion still comes later.
    After(0.0, [this] { createBannerView(); });
}

void HouseAds::createBannerView() {
    // Earlier ads are dropped first so that the request below is not skipped because an ad already
    // exists.
    m_c._rewardedAd.reset();
    m_c._interstitial.reset();
    requestNewInterstitial();
    auto banner = std::make_shared<BannerView>();
    // A pad gets a 728 by 90 strip and other devices get 320 by 50.
    if (sys::DeviceIsPad()) {
        banner->width = 728.0f;
        banner->height = 90.0f;
    } else {
        banner->width = 320.0f;
        banner->height = 50.0f;
    }
    m_c._bannerView = banner;
    addBannerViewToView(*banner);
    // Hidden before it existed: it must not show over a round.
    if (!m_c.bAdShowing) {
        banner->hidden = true;
        banner->attached = false;
        ShowBanner();
    }
    // The weak pointer means a banner that has been replaced or released finishes loading without
    // effect.
    After(m_knobs.loadSeconds, [this, weak = std::weak_ptr<BannerView>(banner)] {
        std::shared_ptr<BannerView> b = weak.lock();
        if (!b) {
            return;
        }
        if (!m_knobs.fill || m_knobs.failLoad) {
            sys::Log("ads: no banner ad; the strip stays empty");
            return;
        }
        b->loaded = true;
        ShowBanner();
    });
}

void HouseAds::addBannerViewToView(BannerView& banner) {
    banner.attached = true;
    ++banner.attachCount;
    ShowBanner();
}

void HouseAds::ShowBanner() {
    const BannerView* b = m_c._bannerView.get();
    // The strip shows only when a banner exists and is attached, not hidden and loaded; without a
    // banner the sizes are zero.
    m_overlay.SetBanner(b != nullptr && b->attached && !b->hidden && b->loaded, kBannerText,
                        b != nullptr ? b->width : 0.0f, b != nullptr ? b->height : 0.0f);
}

void HouseAds::showAd() {
    // showAd and hideAd both return early when bAdShowing already has the wanted value, and each
    // show attaches the banner again and adds to attachCount.
    if (m_c.bAdShowing) {
        return;
    }
    m_c.bAdShowing = true;
    if (m_c._bannerView) {
        addBannerViewToView(*m_c._bannerView);
        m_c._bannerView->hidden = false;
        ShowBanner();
    }
}

void HouseAds::hideAd() {
    if (!m_c.bAdShowing) {
        return;
    }
    m_c.bAdShowing = false;
    if (m_c._bannerView) {
        m_c._bannerView->hidden = true;
        m_c._bannerView->attached = false;
        ShowBanner();
    }
}

void HouseAds::requestNewInterstitial() {
    // One load at a time: a second request while one is under way would
    // only replace the first.
    if (m_c._interstitial || m_bLoadingInterstitial) {
        return;
    }
    m_bLoadingInterstitial = true;
    After(m_knobs.loadSeconds, [this] {
        m_bLoadingInterstitial = false;
        if (!m_knobs.fill || m_knobs.failLoad) {
            sys::Log("ads: no interstitial came");
            return;
        }
        m_c._interstitial = std::make_shared<InterstitialAd>();
    });
}

void HouseAds::showInterstitial(bool afterOnline) {
    // With no interstitial ready, this call only starts a load, and the ad can be shown on a later
    // call.
    if (!m_c._interstitial) {
        requestNewInterstitial();
        return;
    }
    if (m_c.mygame.g_bAutoMatching) {
        return;
    }
    const int64_t spacing = afterOnline ? kOnlineSpacing : kOfflineSpacing;
    // Shown only when strictly more than the chosen spacing, online or offline, has passed since
    // the last ad.
    if (m_c.curSpanTime - m_c.lastInterstitialTime > spacing) {
        Present(false);
    }
}

void HouseAds::loadRewardedVideoAd() {
    if (m_c._rewardedAd || m_bLoadingRewarded) {
        return;
    }
    // The video is marked unavailable for the whole load and marked available again only if the
    // load succeeds.
    m_c.mygame.g_bVideoAvailable = false;
    m_bLoadingRewarded = true;
    After(m_knobs.loadSeconds, [this] {
        m_bLoadingRewarded = false;
        if (!m_knobs.fill || m_knobs.failLoad) {
            sys::Log("ads: no rewarded video came");
            return;
        }
        m_c.mygame.g_bVideoAvailable = true;
        m_c._rewardedAd = std::make_shared<RewardedAd>();
    });
}

void HouseAds::showVideo() {
    if (!m_c._rewardedAd) {
        return;
    }
    // Showing a video also restarts the interstitial spacing.
    m_c.lastInterstitialTime = m_c.curSpanTime;
    Present(true);
}

void HouseAds::onVideoWatched() {
    m_c.mygame.adBalloon.bWatched = true;
}

void HouseAds::Present(bool rewarded) {
    const void* ad = rewarded ? static_cast<const void*>(m_c._rewardedAd.get())
                              : static_cast<const void*>(m_c._interstitial.get());
    // Two requests in one poll would show the same ad twice.
    if (ad == m_onScreen) {
        // m_onScreen holds the ad's address, so presenting the same object again returns at once
        // until CleanUp clears it.
        return;
    }
    m_onScreen = ad;
    if (m_knobs.failPresent) {
        sys::Log("ads: the %s could not be shown", rewarded ? "rewarded video" : "interstitial");
        // A failed show is cleaned up later through the queue, like a dismissal but without the
        // timing and music steps.
        After(0.0, [this, ad] { CleanUp(ad); });
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // Wraps each panel callback so that it does nothing after the destructor has run.
    auto guarded = [alive](std::function<void()> fn) {
        return [alive, fn = std::move(fn)] {
            if (std::shared_ptr<bool> live = alive.lock(); live && *live) {
                fn();
            }
        };
    };
    OverlayPanel panel;
    panel.kind = rewarded ? OverlayPanel::Kind::Video : OverlayPanel::Kind::Interstitial;
    panel.title = rewarded ? "Watch to earn your reward" : "Velkurano";
    panel.message = rewarded ? "Your reward comes when the countdown ends."
                             : "Drive the city. Race a friend online.";
    // The menu background's own frame: its sheet holds other pictures too.
    panel.picture = "background";
    const AtlasRect& frame = atlas::backgroundFrame;
    panel.pictureFrame = {frame.x, frame.y, frame.w, frame.h};
    panel.onOpen = guarded([this] { AboutToPresent(); });
    if (rewarded) {
        // A rewarded video counts down and calls onVideoWatched at the end, while an interstitial
        // holds its buttons back for closeSeconds.
        panel.countdown = m_knobs.videoSeconds;
        panel.onCountdownEnd = guarded([this] { onVideoWatched(); });
    } else {
        panel.buttonsAfter = m_knobs.closeSeconds;
    }
    auto close = guarded([this, ad] { Dismissed(ad); });
    panel.buttons.push_back(
        {"Close", AlertAction::Cancel, [close](const std::string&) { close(); }});
    // Close is the ad's cancel: Escape presses it once it takes presses.
    panel.escapeButton = 0;
    m_overlay.Present(std::move(panel));
}

void HouseAds::AboutToPresent() {
    m_c.lastInterstitialTime = m_c.curSpanTime;
    PauseMusic();
}

void HouseAds::Dismissed(const void* ad) {
    m_c.lastInterstitialTime = m_c.curSpanTime;
    // Music resumes only when the profile has not turned it off.
    if (!g_Profile.musicDisabled) {
        PlayMusic();
    }
    CleanUp(ad);
}

void HouseAds::CleanUp(const void* ad) {
    if (ad == m_onScreen) {
        m_onScreen = nullptr;
    }
    // A finished interstitial is followed by a request for a new one; any other ad drops the
    // rewarded video, which is not reloaded here.
    if (m_c._interstitial && m_c._interstitial.get() == ad) {
        m_c._interstitial.reset();
        requestNewInterstitial();
    } else if (m_c._rewardedAd) {
        m_c._rewardedAd.reset();
    }
}
