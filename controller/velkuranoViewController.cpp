/*
 * Drives the game from the run loop. awakeFromNib builds the GL context, loads the profile, wires
 * the cloud store, tilt input and services, and starts a repeating poll, while a display link
 * calls drawFrame on each frame during animation. drawFrame runs one game frame and turns the
 * game's outgoing-info code into online messages. checkAd, every 0.3 s, consumes the game's
 * request flags, saves pending profile changes, keeps the online link alive with pings, drops it
 * on silence and shows or hides the banner. Each service call goes through a wrapper that does
 * nothing when that service is absent.
 */
#include "controller/velkuranoViewController.h"

#include <utility>

#include "engine/graphics/Sound.h"
#include "engine/system/Clock.h"
#include "engine/system/Log.h"
#include "engine/world/PlayerProfile.h"
#include "platform/EAGLView.h"
#include "storage/ProfileStorage.h"

namespace {

// Poll period in seconds for checkAd; each poll refreshes the clocks that pollsHeldUp measures
// against.
constexpr double kPollInterval = 0.3;
constexpr double kMotionInterval = 0.05;
// Both are compared with differences of curSpanTime, in milliseconds.
constexpr int64_t kPingInterval = 3000;
constexpr int64_t kSilenceLimit = 12000;
// Seconds of g_fSandWatchTime after which automatic matchmaking is abandoned.
constexpr float kMatchmakingLimit = 40.0f;
// Modes without the banner: countdown, driving, mission success, online result.
constexpr unsigned kBannerHiddenModes = 0xAC;
// Online match states the shell sets or tests.
constexpr int kOnlineStateIdle = 0;
// drawFrame sends no rematch request while the game is already in this state.
constexpr int kOnlineStateRematchAsked = 6;

// Truncates toward zero: 0.3 s gives 300, and 12.0009 s gives 12000, which is not above
// kSilenceLimit.
int64_t Milliseconds(double seconds) {
    return static_cast<int64_t>(seconds * 1000.0);
}

}  // namespace

velkuranoViewController::velkuranoViewController() = default;

// Leaves any room first, then stops the display link and poll timer and drops the motion manager,
// whose callbacks capture this; the view's context is cleared only if it is still this
// controller's.
velkuranoViewController::~velkuranoViewController() {
    leaveRoom();
    if (displayLink != nullptr) {
        displayLink->invalidate();
        displayLink = nullptr;
    }
    if (m_pollTimer != 0) {
        runLoop->RemoveTimer(m_pollTimer);
    }
    mManager.reset();
    if (view != nullptr && view->getContext() == context.get()) {
        view->setContext(nullptr);
    }
    if (context) {
        context->ReleaseCurrent();
    }
    context.reset();
}

// Takes all three clocks together; m_pollStamp counts time spent suspended, so pollsHeldUp also
// sees a sleep of the machine.
void velkuranoViewController::RefreshClocks() {
    curTime = sys::AbsoluteTimeMs();
    curSpanTime = Milliseconds(sys::MonotonicTime());
    m_pollStamp = sys::StampWithSuspend();
}

// True once more than 12000 ms have passed since the last RefreshClocks: a 13 s gap gives 13000
// and counts as held up.
bool velkuranoViewController::pollsHeldUp() const {
    return Milliseconds(sys::SecondsSinceWithSuspend(m_pollStamp)) > kSilenceLimit;
}

bool velkuranoViewController::awakeFromNib() {
    // Returns false only when no context can be made (no makeContext, or it yields null); a failed
    // MakeCurrent is only logged and start-up goes on.
    std::unique_ptr<GLSurface> created = makeContext ? makeContext() : nullptr;
    if (!created) {
        sys::Log("Failed to create ES context");
        return false;
    }
    if (!created->MakeCurrent()) {
        sys::Log("Failed to set ES context current");
    }
    context = std::move(created);
    bOrien = false;
    if (view != nullptr) {
        view->setContext(context.get());
        view->setFramebuffer();
    }
    animating = false;
    animationFrameInterval = 1;
    displayLink = nullptr;

    int width = view != nullptr ? view->getFramebufferWidth() : 0;
    int height = view != nullptr ? view->getFramebufferHeight() : 0;
    // The game runs in landscape, so the longer framebuffer side becomes g_iSW; with no view both
    // sides are 0.
    if (width < height) {
        std::swap(width, height);
    }
    mygame.g_iSW = width;
    mygame.g_iSH = height;

    bAdShowing = true;
    _room.reset();
    _roomWait.reset();
    strLastGamingRoom[0] = '\0';
    iRetryCount = 0;
    bCreator = false;
    // Stamped before the poll timer exists, so the first checkAd does not see a held-up poll.
    RefreshClocks();

    // The profile is loaded before the locale defaults, mygame.Init and the cloud callback, so
    // changes the cloud store reports later reach storeChanged with the profile already in place.
    PlayerProfile::Load();
    mygame.map.player.iCountry = ApplyLocaleDefaults(locale);
    createFireBase();
    mygame.Init();

    if (CloudKeyValueStore* cloud = DefaultCloudStore()) {
        // The store reports on the main thread, through the main queue.
        cloud->SetChangeCallback([this](int reason, const std::vector<std::string>& keys) {
            // Wraps the store's reason and changed keys in a CloudStoreChange, marking that a
            // reason is present.
            CloudStoreChange change;
            change.bHasReason = true;
            change.reason = reason;
            change.changedKeys = keys;
            storeChanged(change);
        });
        cloud->Synchronize();
    }

    initAds();
    mManager = std::make_unique<MotionManager>(tiltSource, runLoop);
    // Tilt updates come every 0.05 s only when motion is available; otherwise g_fAccelerometer is
    // never written here.
    if (mManager->isDeviceMotionAvailable()) {
        mManager->setDeviceMotionUpdateInterval(kMotionInterval);
        mManager->startDeviceMotionUpdates([this](double pitch) { onDeviceMotion(pitch); });
    }
    // Without an online service this writes mygame.gameState directly.
    setGameState(kOnlineStateIdle);
    startUserInitiatedSignIn();
    // The poll runs checkAd every 0.3 s on the run loop; the destructor removes it by this id.
    m_pollTimer =
        runLoop->AddRepeatingTimer(kPollInterval, sys::MonotonicTime(), [this] { checkAd(); });
    if (services.gameNetwork) {
        services.gameNetwork->SetAuthenticationObserver([this] { authenticationChanged(); });
    }
    return true;
}

void velkuranoViewController::viewWillAppear() {
    startAnimation();
}

void velkuranoViewController::viewWillDisappear() {
    stopAnimation();
}

void velkuranoViewController::startAnimation() {
    // A second call while animating adds no second display link and restarts no music.
    if (animating) {
        return;
    }
    displayLink = runLoop->AddDisplayLink([this] { drawFrame(); });
    animating = true;
    if (!g_Profile.musicDisabled) {
        PlayMusic();
    }
}

void velkuranoViewController::stopAnimation() {
    if (!animating) {
        return;
    }
    PauseMusic();
    // Only an offline race is paused; an online race is ended by the leaveRoom below instead.
    if (mygame.g_iGameMode == GameMode::Driving && !mygame.map.g_bOnlineMode) {
        mygame.SetGameMode(GameMode::Paused);
    }
    // Going inactive ends an online match.
    leaveRoom();
    displayLink->invalidate();
    displayLink = nullptr;
    animating = false;
    // The poll may not run again before the process is gone.
    savePendingProfile();
}

void velkuranoViewController::setAnimationFrameInterval(int64_t frameInterval) {
    // Intervals below 1 are ignored; while animating, the stop and start also pause an offline
    // race, leave any room and save the pending profile.
    if (frameInterval < 1) {
        return;
    }
    animationFrameInterval = frameInterval;
    if (animating) {
        stopAnimation();
        startAnimation();
    }
}

void velkuranoViewController::viewDidTransitionToOrientation(int statusBarOrientation) {
    // Any orientation other than LandscapeRight flips the tilt sign in onDeviceMotion: pitch 0.2
    // becomes -0.2.
    bOrien = statusBarOrientation != InterfaceOrientation::LandscapeRight;
}

void velkuranoViewController::onDeviceMotion(double pitch) {
    const float value = static_cast<float>(pitch);
    mygame.g_fAccelerometer = bOrien ? -value : value;
}

void velkuranoViewController::drawFrame() {
    if (view != nullptr) {
        view->setFramebuffer();
    }
    // beforeFrame and afterFrame are optional hooks, both run after the framebuffer is bound and
    // before it is presented.
    if (beforeFrame) {
        beforeFrame();
    }
    mygame.RunFrame();
    // Code 1 sends a finished game over, 2 an unfinished one, 3 a rematch request unless one is
    // already asked; the code is cleared before sending so each is sent once, and values above 3
    // are cleared with no message.
    const int32_t info = mygame.g_iInfoToSend;
    if (info >= 1) {
        mygame.g_iInfoToSend = 0;
        if (info == 1) {
            sendGameOver(true);
        } else if (info == 2) {
            sendGameOver(false);
        } else if (info == 3 && mygame.gameState != kOnlineStateRematchAsked) {
            sendRequestRematch();
        }
    }
    if (afterFrame) {
        afterFrame();
    }
    if (view != nullptr) {
        view->presentFramebuffer();
    }
}

// Called by the poll, by stopAnimation and at termination; does nothing unless g_bNeedBackUp is
// set.
void velkuranoViewController::savePendingProfile() {
    // A save that failed stays requested: the next poll tries again.
    if (mygame.g_bNeedBackUp && PlayerProfile::Save()) {
        mygame.g_bNeedBackUp = false;
    }
}

void velkuranoViewController::checkAd() {
    CGame& g = mygame;
    // The peer heard nothing from this device meanwhile: it did not keep its
    // own connection through the round.
    const bool heldUp = pollsHeldUp() && _room;
    // heldUp must be measured before this resets m_pollStamp, which would otherwise always make it
    // false; it only counts while a room exists.
    RefreshClocks();
    if (heldUp) {
        // Set whenever a room exists, but logged only during an online countdown or race.
        bDisconnectedOnGame = true;
        if (g.map.g_bOnlineMode &&
            (g.g_iGameMode == GameMode::Countdown || g.g_iGameMode == GameMode::Driving)) {
            sys::Log(
                "online: no poll ran for more than 12 s; this player's connection to the "
                "race counts as lost");
        }
    }
    savePendingProfile();
    // Each request flag is cleared before it is acted on, so a request is handled by one poll
    // only.
    if (g.g_bRequestCarSelect) {
        g.g_bRequestCarSelect = false;
        showInterstitial(false);
        g.SetGameMode(GameMode::MissionSelect);
    }
    if (g.g_bRequestMainMenu) {
        g.g_bRequestMainMenu = false;
        showInterstitial(false);
        g.SetGameMode(GameMode::MainMenu);
    }
    if (g.g_bShowLeaderboards) {
        g.g_bShowLeaderboards = false;
        // When not signed in, a request that needs the game network starts sign-in instead and is
        // dropped, not kept for after sign-in.
        if (isSignedIn()) {
            services.gameNetwork->showLeaderboards();
        } else {
            startUserInitiatedSignIn();
        }
    }
    if (g.g_bShowAchievements) {
        g.g_bShowAchievements = false;
        if (isSignedIn()) {
            services.gameNetwork->showAchievements();
        } else {
            startUserInitiatedSignIn();
        }
    }
    if (g.g_bWantToExit) {
        g.g_bWantToExit = false;
        leaveRoom();
        showInterstitial(true);
        g.SetGameMode(GameMode::MainMenu);
    }
    if (g.g_bShowVideo) {
        g.g_bShowVideo = false;
        leaveRoom();
        showVideo();
    }
    if (g.g_bMultiPlayStart) {
        g.g_bMultiPlayStart = false;
        if (isSignedIn()) {
            // The matchmaking clock is reset here and checked against 40 s further down.
            g.g_fSandWatchTime = 0.0f;
            startQuickOnlineGame(0);
        } else {
            startUserInitiatedSignIn();
        }
    }
    if (g.g_bInviteFriend) {
        g.g_bInviteFriend = false;
        if (isSignedIn()) {
            dialogChannel();
        } else {
            startUserInitiatedSignIn();
        }
    }
    if (g.g_bCancelAutomatch) {
        g.g_bCancelAutomatch = false;
        leaveRoom();
    }
    if (g.g_bMultiChannel) {
        g.g_bMultiChannel = false;
        if (isSignedIn()) {
            dialogChannel();
        } else {
            startUserInitiatedSignIn();
        }
    }
    // Moves go out on every poll, 0.3 s apart, and only during an online countdown or race in a
    // multiplayer match.
    const bool racing = g.g_iGameMode == GameMode::Countdown || g.g_iGameMode == GameMode::Driving;
    if (racing && mMultiPlayer && g.map.g_bOnlineMode) {
        sendMove();
    }
    if (mMultiPlayer) {
        // A ping goes out once more than 3000 ms have passed on curSpanTime since the last one;
        // more than 12000 ms without a received ping, or a held-up poll, calls onDisconnected.
        if (curSpanTime - lastPingSentTime > kPingInterval) {
            sendPing();
        }
        if (curSpanTime - lastPingReceivedTime > kSilenceLimit || heldUp) {
            onDisconnected();
        }
    }
    // Matchmaking is abandoned only while g_bAutoMatching is set, and only once more than 40 s
    // have passed.
    if (g.g_bAutoMatching && g.g_fSandWatchTime > kMatchmakingLimit) {
        sys::Log("online: no opponent within 40 s; the search is given up");
        leaveRoom();
    }
    const int mode = g.g_iGameMode;
    // Bit N of kBannerHiddenModes hides the banner in mode N; modes outside 0..7 always show it,
    // and the show or hide call is repeated on every poll.
    if (mode >= 0 && mode <= 7 && (kBannerHiddenModes >> mode) & 1u) {
        hideAd();
    } else {
        showAd();
    }
}

void velkuranoViewController::storeChanged(const CloudStoreChange& change) {
    AdoptCloudProfile(change);
}

// Each wrapper from here on forwards only when its service is present, so a missing service makes
// the call a no-op and isSignedIn false.
bool velkuranoViewController::isSignedIn() {
    return services.gameNetwork && services.gameNetwork->isSignedIn();
}

void velkuranoViewController::startUserInitiatedSignIn() {
    if (services.gameNetwork) {
        services.gameNetwork->startUserInitiatedSignIn();
    }
}

void velkuranoViewController::authenticationChanged() {
    if (services.gameNetwork) {
        services.gameNetwork->authenticationChanged();
    }
}

void velkuranoViewController::createFireBase() {
    if (services.hosted) {
        services.hosted->createFireBase();
    }
}

void velkuranoViewController::initAds() {
    if (services.ads) {
        services.ads->initAds();
    }
}

void velkuranoViewController::showInterstitial(bool afterOnline) {
    if (services.ads) {
        services.ads->showInterstitial(afterOnline);
    }
}

void velkuranoViewController::showVideo() {
    if (services.ads) {
        services.ads->showVideo();
    }
}

void velkuranoViewController::showAd() {
    if (services.ads) {
        services.ads->showAd();
    }
}

void velkuranoViewController::hideAd() {
    if (services.ads) {
        services.ads->hideAd();
    }
}

// The only wrapper with a fallback: without an online service the state is kept in the game
// itself.
void velkuranoViewController::setGameState(int state) {
    if (services.online) {
        services.online->setGameState(state);
    } else {
        mygame.gameState = state;
    }
}

// Called from the destructor, stopAnimation and several poll requests, often with no room open.
void velkuranoViewController::leaveRoom() {
    if (services.online) {
        services.online->leaveRoom();
    }
}

void velkuranoViewController::startQuickOnlineGame(int channel) {
    if (services.online) {
        services.online->startQuickOnlineGame(channel);
    }
}

void velkuranoViewController::dialogChannel() {
    if (services.online) {
        services.online->dialogChannel();
    }
}

void velkuranoViewController::sendMove() {
    if (services.online) {
        services.online->sendMove();
    }
}

void velkuranoViewController::sendPing() {
    if (services.online) {
        services.online->sendPing();
    }
}

void velkuranoViewController::onDisconnected() {
    if (services.online) {
        services.online->onDisconnected();
    }
}

// finished comes from drawFrame: true for info code 1, false for 2.
void velkuranoViewController::sendGameOver(bool finished) {
    if (services.online) {
        services.online->sendGameOver(finished);
    }
}

void velkuranoViewController::sendRequestRematch() {
    if (services.online) {
        services.online->sendRequestRematch();
    }
}
