#include "engine/game/DrivingController.h"

#include <cmath>

#include "engine/game/CGame.h"
#include "engine/game/Progression.h"
#include "engine/graphics/GameResources.h"
#include "engine/graphics/Sound.h"
#include "engine/world/PlayerProfile.h"

namespace {

// The lever cannot be moved from this speed on (m/s).
constexpr float kGearLockSpeed = 5.0f;
// Tilt past which the wheel mode reads a blinker gesture.
constexpr float kTiltGesture = 0.3f;
// A steering value beyond this, falling back inside it, cancels the blinker.
constexpr float kSteerBack = 0.1f;
constexpr float kRoundTimeLimit = 180.0f;
constexpr float kStoppedSpeed = 0.1f;
constexpr float kGradedTurnTime = 6.0f;

// Round-end reasons.
constexpr int kReasonCompleted = 0;
constexpr int kReasonCrash = 1;
constexpr int kReasonStopped = 2;

bool Muted() {
    return g_Profile.soundDisabled;
}

void PlayUnlessMuted(SystemSoundID sound) {
    if (!Muted()) {
        PlaySystemSound(sound);
    }
}

void BlinkerOff(CMap& map) {
    map.g_iBlinker = 0;
    // The hazard lights keep the same loop ticking.
    if (!map.g_bEmergency) {
        SetBlinkerSoundOff();
    }
}

void BlinkerOn(CMap& map, int side) {
    if (!Muted()) {
        SetBlinkerSoundOn();
    }
    map.g_iBlinker = side;
}

// A coin earned by driving well: counted for the round, flown to the counter.
void EarnDrivingCoin(CGame& g) {
    g.map.g_iAcquiredCoinForThisStage += 1;
    g.movingCoin.Start();
    PlayUnlessMuted(g_Resources.sndSubmission);
}

void FailRound(CGame& g, int reason) {
    g.result.iLastCoin = g_Profile.iCoin;
    if (g.map.g_bOnlineMode) {
        g.g_iInfoToSend = 2;
        g.FinishOnlineRound(reason);
    } else {
        g.AddRoundStatistics(reason);
        g.SetGameMode(GameMode::MissionFailed);
    }
}

// A quick, brisk turn is graded on screen; good ones earn a coin.
void GradeFinishedTurn(CGame& g) {
    const CMap& map = g.map;
    const float d = map.g_fTravelTime - map.g_fTurnStartTime;
    if (d >= kGradedTurnTime) {
        return;
    }
    int e = static_cast<int>(0.25f * map.g_fSpeed + 13.0f - 5.0f * d - map.g_fEnginePower);
    const bool right = g_Profile.bRightDriver;
    if (map.g_iRelDirCur == Turn::Back) {
        e += 7;
    } else if ((map.g_iRelDirCur == Turn::Right && right) ||
               (map.g_iRelDirCur == Turn::Left && !right)) {
        // The wide turn, across the oncoming lanes.
        e += 1;
    }
    if (e < 2) {
        return;
    }
    g.effectTurn.Start();
    g.effectTurn.fX = 400.0f;
    g.effectTurn.fY = g.g_fSH - 120.0f;
    g.effectTurn.iRate = e >= 8 ? 2 : (e >= 5 ? 1 : 0);
    if (g.effectTurn.iRate == 2) {
        g.map.g_iPerfectTurn += 1;
    }
    if (g.effectTurn.iRate >= 1) {
        EarnDrivingCoin(g);
    }
}

// A turn entered with the blinker showing its way earns a coin.
void CheckSignalledTurn(CGame& g) {
    const CMap& map = g.map;
    int signalled = 0;
    if (map.g_iRelDirNext == Turn::Right) {
        signalled = 1;
    } else if (map.g_iRelDirNext == Turn::Left) {
        signalled = -1;
    } else if (map.g_iRelDirNext == Turn::Back) {
        signalled = g_Profile.bRightDriver ? 1 : -1;
    }
    if (signalled != 0 && map.g_iBlinker == signalled) {
        EarnDrivingCoin(g);
    }
}

}  // namespace

bool TiltToWheel(float tilt, float& wheel) {
    const int k = 10 * static_cast<int>(50.0f * tilt);
    if (k >= 21) {
        wheel = static_cast<float>(k - 20);
        return true;
    }
    if (k <= -21) {
        wheel = static_cast<float>(k + 20);
        return true;
    }
    return false;
}

float SteeringCurve(float wheel, int sensitivity) {
    // A stored setting out of range is read as the nearest valid one.
    sensitivity = sensitivity < -4 ? -4 : (sensitivity > 4 ? 4 : sensitivity);
    const float w = 10.0f * static_cast<float>(sensitivity);
    if (wheel > 0.2f) {
        const float q = (wheel + w + 80.0f) / (w + 620.0f);
        return q * q;
    }
    if (wheel < -0.2f) {
        const float q = (-wheel + w + 80.0f) / (w + 620.0f);
        return -q * q;
    }
    return 0.0f;
}

int GearFromLever(int offsetY) {
    if (offsetY <= -47) {
        return 0;
    }
    if (offsetY <= 3) {
        return 1;
    }
    if (offsetY <= 45) {
        return 2;
    }
    return 3;
}

float ReturnWheel(float rotation, float speed, float dt) {
    const float r = (speed < 10.0f ? speed : 10.0f) * 80.0f * dt;
    if (fabsf(rotation) <= r) {
        return 0.0f;
    }
    return rotation > 0.0f ? rotation - r : rotation + r;
}

void CGame::ValidateSelectedCar() {
    int c = map.g_iCarMode;
    if (static_cast<unsigned>(c) > static_cast<unsigned>(kLastRentalCar)) {
        c = 0;
    } else if ((c >= kFirstRentalCar && g_Profile.iCarRent[c] <= 0) ||
               (c < kFirstRentalCar && !g_Profile.bHasCar[c])) {
        // Car 0 is always the player's.
        c = 0;
    }
    map.g_iCarMode = c;
    map.ResetForCarSelect();
}

void CGame::UpdateDrivingControls(float dt) {
    SpriteButton* const controls = g_SpriteButtons.buttons;
    SpriteButton& wheel = controls[g_spWheelIdx];

    // Horn: a tap on the wheel's hub; it sounds the horn, not the click.
    if (wheel.bClicked) {
        wheel.bClicked = false;
        PlayUnlessMuted(g_Resources.sndHorn);
    }

    if (g_SpriteButtons.ConsumeClick(g_spCameraIdx)) {
        g_iCameraMode = g_iCameraMode > 3 ? 2 : g_iCameraMode + 1;
    }

    if (g_SpriteButtons.ConsumeClick(g_spEmergencyIdx)) {
        map.g_bEmergency = !map.g_bEmergency;
        if (map.g_bEmergency) {
            if (!Muted()) {
                SetBlinkerSoundOn();
            }
        } else if (map.g_iBlinker == 0) {
            SetBlinkerSoundOff();
        }
    }

    // A blinker button switches any blinker off, and its own side on from off.
    if (g_SpriteButtons.ConsumeClick(g_spBlinkerLeftIdx)) {
        if (map.g_iBlinker != 0) {
            BlinkerOff(map);
        } else {
            BlinkerOn(map, -1);
        }
    }
    if (g_SpriteButtons.ConsumeClick(g_spBlinkerRightIdx)) {
        if (map.g_iBlinker != 0) {
            BlinkerOff(map);
        } else {
            BlinkerOn(map, 1);
        }
    }

    const SpriteButton& gear = controls[g_spGearIdx];
    if (gear.bPressed && map.g_fSpeed < kGearLockSpeed) {
        map.g_iGear = GearFromLever(gear.iOffsetY);
    }

    float s = 0.0f;
    if (g_Profile.bAccelDisabled && g_iGameMode == GameMode::Driving) {
        s = SteeringCurve(wheel.fRotation, g_Profile.iWheelSensitivity);
        // With the wheel steering, a flick of the device works the blinker.
        const float t = g_fAccelerometer;
        if (g_fAccelLast < kTiltGesture && t > kTiltGesture) {
            if (map.g_iBlinker == -1) {
                BlinkerOff(map);
            } else if (map.g_iBlinker == 0) {
                BlinkerOn(map, 1);
            }
        }
        if (g_fAccelLast > -kTiltGesture && t < -kTiltGesture) {
            if (map.g_iBlinker == 1) {
                BlinkerOff(map);
            } else if (map.g_iBlinker == 0) {
                BlinkerOn(map, -1);
            }
        }
        g_fAccelLast = t;
    } else {
        // The countdown always steers by tilt: the wheel waits for the start.
        float c = 0.0f;
        if (TiltToWheel(g_fAccelerometer, c)) {
            s = SteeringCurve(c, g_Profile.iWheelSensitivity);
        }
    }

    const bool wasDrifting = map.g_bDrift;
    const int laneBefore = map.GetLaneIndex();
    const bool brake = controls[g_spBrakeIdx].bPressed;
    map.StepPhysics(g_iGameMode, controls[g_spAccelIdx].bPressed, brake, dt, s);

    if (!Muted()) {
        // The broken brake clunks without slowing the car.
        if (map.g_iMissionType == MissionType::BrokenBrake && brake && !bWasBrake) {
            PlaySystemSound(g_Resources.sndBrake);
        }
        if (map.g_bDrift && !wasDrifting) {
            SetDriftSoundOn();
        }
    }
    if (!map.g_bDrift && wasDrifting) {
        SetDriftSoundOff();
    }
    bWasBrake = brake;

    const int laneAfter = map.GetLaneIndex();
    if (laneAfter != laneBefore) {
        if (map.g_iBlinker != 0 && !map.g_bNowTurning) {
            // The way of the change as the driver sees it depends on the side
            // of the road the lanes are counted from.
            const bool right = g_Profile.bRightDriver;
            const int signalled = laneAfter < laneBefore ? (right ? 1 : -1) : (right ? -1 : 1);
            if (map.g_iBlinker == signalled) {
                EarnDrivingCoin(*this);
            }
        }
        BlinkerOff(map);
    }

    if (!wheel.bPressed) {
        wheel.fRotation = ReturnWheel(wheel.fRotation, map.g_fSpeed, dt);
    }

    // Steering back after a turn cancels the blinker of that side.
    if ((g_fWheelAngle > kSteerBack && s < kSteerBack && map.g_iBlinker == 1) ||
        (g_fWheelAngle < -kSteerBack && s > -kSteerBack && map.g_iBlinker == -1)) {
        BlinkerOff(map);
    }
    g_fWheelAngle = s;

    movingCoin.Update(dt);
    movingGold.Update(dt);
    effectTurn.Update(dt);
}

void CGame::UpdateDriving(float dt) {
    UpdateDrivingControls(dt);

    if ((g_iGameMode == GameMode::Countdown || g_iGameMode == GameMode::Driving) &&
        g_SpriteButtons.ConsumeClick(g_spMenuIdx) && !map.g_bOnlineMode) {
        SetGameMode(GameMode::Paused);
        return;
    }

    // The mirrors are only seen from the cockpit.
    const bool cockpit = g_iCameraMode == 4;
    if (g_SpriteButtons.ConsumeClick(g_spMirrorBackIdx) && cockpit) {
        map.g_bMirrorBack = !map.g_bMirrorBack;
    }
    if (g_SpriteButtons.ConsumeClick(g_spMirrorLeftIdx) && cockpit) {
        map.g_bMirrorLeft = !map.g_bMirrorLeft;
    }
    if (g_SpriteButtons.ConsumeClick(g_spMirrorRightIdx) && cockpit) {
        map.g_bMirrorRight = !map.g_bMirrorRight;
    }

    if (g_iGameMode == GameMode::Driving) {
        // A crash wins over running out; a car out of fuel rolls out first.
        if (map.CheckCrash()) {
            PlayUnlessMuted(g_Resources.sndCrash);
            AddSaturated(g_Profile.iAccidentNo, 1);
            FailRound(*this, kReasonCrash);
            return;
        }
        if (map.g_fSpeed < kStoppedSpeed &&
            (map.g_fGasLeft < 0.0f || map.g_fTravelTime > kRoundTimeLimit)) {
            map.driver.bVisible = false;
            FailRound(*this, kReasonStopped);
            return;
        }
    }

    if (map.CheckLaneCoin()) {
        movingCoin.Start();
        PlayUnlessMuted(g_Resources.sndSubmission);
    }
    if (map.g_iSubMissionLane < 0) {
        map.ChooseSubMissionLane();
    }

    const bool wasTurning = map.g_bNowTurning;
    if (map.UpdateBlockProgress()) {
        map.EnterNextBlock();
    }
    if (wasTurning && !map.g_bNowTurning) {
        GradeFinishedTurn(*this);
    } else if (!wasTurning && map.g_bNowTurning && map.g_iBlinker != 0) {
        CheckSignalledTurn(*this);
    }

    if (map.CheckMissionComplete()) {
        if (map.g_bOnlineMode) {
            g_iInfoToSend = 1;
            FinishOnlineRound(kReasonCompleted);
        } else {
            CompleteMission();
        }
    }
}
