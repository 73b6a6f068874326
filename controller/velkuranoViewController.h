#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "controller/PlatformServices.h"
#include "engine/game/CGame.h"
#include "engine/system/Clock.h"
#include "platform/GLSurface.h"
#include "platform/MotionManager.h"
#include "platform/RunLoop.h"
#include "storage/DefaultCloudStore.h"
#include "storage/LocaleDefaults.h"

class EAGLView;
namespace db {
class DatabaseReference;
}
class RemoteConfig;
class InterstitialAd;
class BannerView;
class RewardedAd;

// The one controller that owns the whole game: start-up, the frame loop and
// its hand-off, the 0.3-second poll of the game's requests, tilt input, and
// the state of every platform service and of the online match. Everything
// runs on the main thread.
class velkuranoViewController {
public:
    // Makes the GL context with its drawable; null when it cannot.
    using ContextFactory = std::function<std::unique_ptr<GLSurface>()>;

    // Set after each completed rotation: flips the sign of the tilt.
    bool bOrien = false;
    std::unique_ptr<GLSurface> context;
    // The display link is running.
    bool animating = false;
    // 1 after start-up; kept, not handed to the display link.
    int64_t animationFrameInterval = 0;
    CGame mygame;
    // The banner is attached and shown.
    bool bAdShowing = false;
    // Key of the last room created or joined.
    char strLastGamingRoom[256] = {};
    int32_t iRetryCount = 0;
    bool bCreator = false;
    // Wall clock in ms (seconds since 2001 × 1000), refreshed at start-up and
    // at every poll: the time stamps that go to peers.
    int64_t curTime = 0;
    std::unique_ptr<MotionManager> mManager;
    // The database connection dropped since the last online round start.
    bool bDisconnectedOnGame = false;
    // Latest released version from remote configuration; 0 until fetched.
    int32_t iFBAppVersion = 0;
    // A peer is connected in the current room.
    bool mMultiPlayer = false;
    int32_t iReadCount = 0;
    int32_t iSendCount = 0;
    // Stamps on the span clock (curSpanTime) of the last message sent and
    // received.
    int64_t lastPingSentTime = 0;
    int64_t lastPingReceivedTime = 0;
    int32_t iChannel = 0;
    // Span-clock stamp of the last full-screen ad.
    int64_t lastInterstitialTime = 0;
    // Null while stopped; the run loop owns it until invalidated.
    RunLoop::DisplayLink* displayLink = nullptr;
    std::shared_ptr<db::DatabaseReference> _room;
    std::shared_ptr<db::DatabaseReference> _roomWait;
    std::shared_ptr<db::DatabaseReference> _ref;
    std::shared_ptr<RemoteConfig> _remoteConfig;
    std::shared_ptr<InterstitialAd> _interstitial;
    std::shared_ptr<BannerView> _bannerView;
    std::shared_ptr<RewardedAd> _rewardedAd;

    // A monotonic clock in ms, refreshed with curTime: time-outs and spacings
    // are measured on it, so a change of the wall clock cannot end a match
    // or an ad pause.
    int64_t curSpanTime = 0;

    // What the shell is built from, set before awakeFromNib.
    EAGLView* view = nullptr;
    ContextFactory makeContext;
    PlatformServices services;
    LocaleInfo locale;
    TiltSource* tiltSource = nullptr;
    RunLoop* runLoop = &RunLoop::Main();
    // Around each game frame, for input that holds virtual fingers.
    std::function<void()> beforeFrame;
    std::function<void()> afterFrame;

    velkuranoViewController();
    ~velkuranoViewController();
    velkuranoViewController(const velkuranoViewController&) = delete;
    velkuranoViewController& operator=(const velkuranoViewController&) = delete;

    bool isAnimating() const { return animating; }

    // Start-up. False when no GL context could be made: then nothing was
    // started and the process should end.
    bool awakeFromNib();
    void viewWillAppear();
    void viewWillDisappear();
    void startAnimation();
    void stopAnimation();
    void setAnimationFrameInterval(int64_t frameInterval);
    // After a rotation completes, with the new status-bar orientation.
    void viewDidTransitionToOrientation(int statusBarOrientation);
    // Device-motion update: attitude pitch in radians.
    void onDeviceMotion(double pitch);

    // The frame and the poll.
    void drawFrame();
    void checkAd();
    // Saves the profile if the game asked for it and the poll has not yet.
    void savePendingProfile();

    // Cloud copy of the profile (main thread).
    void storeChanged(const CloudStoreChange& change);

    // Services, as the poll calls them.
    bool isSignedIn();
    void startUserInitiatedSignIn();
    void authenticationChanged();
    void createFireBase();
    void initAds();
    void showInterstitial(bool afterOnline);
    void showVideo();
    void showAd();
    void hideAd();
    void setGameState(int state);
    void leaveRoom();
    void startQuickOnlineGame(int channel);
    void dialogChannel();
    void sendMove();
    void sendPing();
    void onDisconnected();
    void sendGameOver(bool finished);
    void sendRequestRematch();
    // No poll has run for longer than the silence limit: the process was
    // stopped or starved, or the machine slept.
    bool pollsHeldUp() const;

private:
    void RefreshClocks();
    int m_pollTimer = 0;
    // When the last poll ran, also on the clock that counts a suspended
    // machine's sleep.
    sys::SuspendStamp m_pollStamp;
};

// Status-bar orientations the rotation answer compares with.
namespace InterfaceOrientation {
enum : int { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
}
