#pragma once
#include <cstdint>

#include "engine/game/AchieveList.h"
#include "engine/game/AdBalloon.h"
#include "engine/game/Cargo.h"
#include "engine/game/EffectTurn.h"
#include "engine/game/MissionResult.h"
#include "engine/game/MovingCoin.h"
#include "engine/game/MovingGold.h"
#include "engine/game/ScreenDialog.h"
#include "engine/game/SpriteButton.h"
#include "engine/game/TabInfo.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/SpriteBatcher.h"
#include "engine/world/CMap.h"
#include "engine/world/GameMode.h"

// The whole running game. One instance, held by the platform's view
// controller; every field is read and written on the main thread only.
struct CGame {
    // Online match and owned engines.
    int32_t gameState;
    Font glText;
    SpriteBatcher batcher;
    MapRenderer renderer;
    MovingCoin movingCoin;
    MovingGold movingGold;
    EffectTurn effectTurn;
    AchieveList achievements;
    TabInfoProfile tabProfile;
    TabInfoCargo tabCargo;
    TabInfoStore tabStore;
    TabInfoOption tabOption;

    // Requests raised here and consumed by the platform's poll.
    bool g_bNeedBackUp;
    bool g_bShowLeaderboards;
    bool g_bShowAchievements;
    bool g_bWantToExit;
    bool g_bRequestCarSelect;
    bool g_bRequestMainMenu;
    bool g_bShowFPS;
    bool g_bMultiPlayStart;
    bool g_bInviteFriend;
    bool g_bMultiChannel;
    bool bWasBrake;
    bool g_bAutoMatching;
    bool g_bCancelAutomatch;
    bool bFriendlyMatch;
    bool g_bStartOnlineRacing;
    bool g_bVideoAvailable;
    bool g_bShowVideo;
    // Sent by the frame hand-off: 0 nothing, 1 finished, 2 failed, 3 rematch.
    int32_t g_iInfoToSend;

    // Timing, screen metrics and input.
    float g_fSandWatchTime;
    float dt;
    float g_fModeTime;
    float g_fAppTime;
    float g_fZoom;
    float g_fWheelZoom;
    float g_fSW;
    float g_fSH;
    float g_fCW;
    float g_fCH;
    float g_fAccelerometer;
    float g_fAccelLast;
    float g_fWheelAngle;
    float g_fFling;
    double g_fRenderGold;
    double g_fRenderCoin;
    int32_t g_iSW;
    int32_t g_iSH;
    int32_t frames;
    int32_t fps;
    int32_t iDrivingShownCount;

    // Modes and control indices.
    int32_t g_iGameMode;
    int32_t g_iLastGameMode;
    int32_t g_iCameraMode;
    int32_t g_spWheelIdx;
    int32_t g_spAccelIdx;
    int32_t g_spBrakeIdx;
    int32_t g_spGearIdx;
    int32_t g_spCameraIdx;
    int32_t g_spMenuIdx;
    int32_t g_spBlinkerLeftIdx;
    int32_t g_spBlinkerRightIdx;
    int32_t g_spEmergencyIdx;
    int32_t g_spStageStartIdx;
    int32_t g_spMenuMainIdx;
    int32_t g_spCargoIdx;
    int32_t g_spStoreIdx;
    int32_t g_spOptionsIdx;
    int32_t g_spProfileLeftIdx;
    int32_t g_spProfileRightIdx;
    int32_t g_spChangeMissionLeftIdx;
    int32_t g_spChangeMissionRightIdx;
    int32_t g_spOnlineIdx;
    int32_t g_spOnlineFriendIdx;
    int32_t g_spOnlineChannelIdx;
    int32_t g_spCancelSearchIdx;
    int32_t g_spChangeCarLeftIdx;
    int32_t g_spChangeCarRightIdx;
    int32_t g_spMultiCarLeftIdx;
    int32_t g_spMultiCarRightIdx;
    int32_t g_spScrollButtonIdx;
    int32_t g_spBuyCarIdx;
    int32_t g_spRentCarIdx;
    int32_t g_spLeaderboardsIdx;
    int32_t g_spAchievementsIdx;
    int32_t g_spGoogleSignInIdx;
    int32_t g_spGoogleSignOutIdx;
    int32_t g_spFpsIdx;
    int32_t g_spBackToMenuIdx;
    int32_t g_spRepairIdx;
    int32_t g_spRaceIdx;
    int32_t g_spDrivingAdIdx;
    int32_t g_spDialogOkIdx;
    int32_t g_spDialogCancelIdx;
    int32_t g_spDialogConfirmIdx;
    int32_t g_spMirrorBackIdx;
    int32_t g_spMirrorLeftIdx;
    int32_t g_spMirrorRightIdx;
    int32_t g_spAdBalloonIdx;

    // Texts, times and owned records.
    char scoreString[256];
    char abilityString[6][256];
    char strMessage[9][256];
    char strClassName[4][256];
    char strMission[9][256];
    double g_OldTime;
    double startTime;
    CMap map;
    Cargo cargo;
    ScreenDialog dialog;
    MissionResult result;
    AdBalloon adBalloon;
    int32_t g_iNoScore;

    CGame();
    ~CGame();
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Game object, frame and modes, controls.
    void Init();
    void LayoutDrivingControls();
    // Shrinks the boxes of the click controls that one screen shows at once
    // wherever the screen's shape makes two of them meet.
    void KeepControlsApart();
    // How far the mission gauge at x rises to keep its foot clear of a pedal.
    float GaugeLift(float x) const;
    int FindLastAvailableCar();
    void RunFrame();
    void UpdateByMode(float dt);
    void RenderByMode(float dt);
    void SetGameMode(int mode);
    void RequestOnlineRacing();
    void StartOnlineRound();
    void Setup2D();
    void DrawButtons(bool inactiveOnly);

    // Driving controller, round end, statistics and achievements.
    void UpdateDrivingControls(float dt);
    void UpdateDriving(float dt);
    void ValidateSelectedCar();
    void CompleteMission();
    void FinishOnlineRound(int reason);
    // An online round that cannot be settled: nothing of it is booked, and
    // the main menu comes back.
    void DropOnlineRound();
    int GetUpgradePrice(int car, int ability);
    void AddRoundStatistics(int reason);
    void ReportAchievement(int row);

    // Round screens: mission select, driving view, pause, results, balloon.
    void UpdateMissionSelect();
    void RenderMissionSelect();
    void RenderDrivingView();
    void UpdatePause();
    void RenderPause();
    void RenderSearchHourglass();
    // The hourglass turns over the menu screens once a search is half a
    // second old; only then does its spot cancel the search.
    static constexpr float kHourglassDelay = 0.5f;
    bool SearchHourglassShown() const;
    void UpdateMissionSuccess();
    void RenderMissionSuccess();
    void UpdateMissionFailed();
    void RenderMissionFailed();
    void UpdateOnlineResult();
    void RenderOnlineResult();
    void UpdateAdBalloon();
    void RenderAdBalloon();
    void RenderCarCondition(int y, float rowOffset, float iconX, float iconY);
    bool RepairSelectedCar();
    void PayAdBalloon();

    // Menu screens: main menu, garage, store, options, dialogs, tab bar.
    void UpdateMainMenu();
    void RenderMainMenu();
    // The promotion tile's size as drawn: 1, or less where it would cover a
    // profile value; its bottom edge stays put.
    float PromotionTileScale() const;
    // Fits the promotion control to the tile as drawn (after the profile
    // arrows are made).
    void FitPromotionTile();
    void FillProfileTexts();
    void UpdateCargo();
    void RenderCargo();
    void UpdateStore();
    void RenderStore();
    void UpdateOptions();
    void RenderOptions();
    void OpenDialog(bool question, int kind, int info1, int info2);
    void UpdateDialog();
    void RenderDialog();
    void BuyCar(int model);
    void RentCar(int model);
    void UpgradeCar(int car, int ability);
    void ExchangeGold(int coins, int gold);
    // The credits' board on the options screen, between the strip and the tab bar.
    void DrawCreditsBoard();
    void RenderMenuFrame(int mode);
    void RenderMoneyCounters();
    void RenderMoneyCountersUi();
};

// Game-network reports of the round end.
void ReportOnlineScores(bool won, int ratingScore);
void ReportMissionScore(int missionType, int score);
