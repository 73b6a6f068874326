/*
 * Moves the route forward junction by junction and keeps barricades, dividers, traffic and the
 * goal in step with it. UpdateBlockProgress reads the distances to the junctions behind and ahead,
 * which the physics step leaves in g_cx..g_dy. Through its two flags it spawns traffic and tidies
 * the junction behind once per block. On reaching the junction ahead it shifts the junction chain
 * by one. EnterNextBlock reads the next turn from the round's layout, derives the junction after
 * it and re-places the barricades; past the mission's block count it also sets up the checkpoint
 * or the parking bay.
 */
#include <cmath>

#include "engine/world/CMap.h"
#include "engine/world/CollisionTester.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Past the junction the distances refer to the next one: this ends the
// turning zone 18 m after the junction centre.
constexpr float kTurnZoneEnd = 122.0f;
constexpr float kTurnZoneStart = 20.0f;
constexpr float kPrepareDistance = 30.0f;
// A turn back is prepared late so the traffic still ahead is not cut off.
constexpr float kPrepareDistanceTurnBack = 13.0f;
constexpr float kTidyDistance = 50.0f;
constexpr float kBlockCountDistance = 10.0f;
constexpr float kBarricadeOffset = 32.0f;

bool SameDirection(const Vector2& dir, const Direction& d) {
    return dir.x == static_cast<float>(d.x) && dir.y == static_cast<float>(d.y);
}

// Hides every visible traffic car whose rectangle overlaps rec, so no car is left standing inside
// a barricade.
void HideCarsOn(const RectangleC& rec, Car* cars) {
    for (int i = 0; i < kTrafficSlots; ++i) {
        if (cars[i].bVisible && g_Collision.RectsOverlap(cars[i].rec, rec)) {
            cars[i].bVisible = false;
        }
    }
}

bool IsParkingMission(int missionType) {
    return missionType == MissionType::VipEscort || missionType == MissionType::Parking;
}

}  // namespace

bool CMap::UpdateBlockProgress() {
    if (g_bNowTurning && g_dx < kTurnZoneEnd && g_dy < kTurnZoneEnd) {
        g_bNowTurning = false;
    }

    // Traffic for the junction ahead is spawned once per block. The flag is cleared again when the
    // block is counted at 10 m.
    if (!g_bPreparedForNext) {
        if (g_iRelDirNext == Turn::Back) {
            if (g_dx < kPrepareDistanceTurnBack && g_dy < kPrepareDistanceTurnBack) {
                g_bPreparedForNext = true;
                // Cars that would meet the turned car head-on go first.
                for (Car& car : cars) {
                    if (car.bVisible && !SameDirection(car.dir, currDir)) {
                        car.bVisible = false;
                    }
                }
                SpawnJunctionTraffic();
            }
        } else if (g_dx < kPrepareDistance && g_dy < kPrepareDistance) {
            g_bPreparedForNext = true;
            SpawnJunctionTraffic();
        }
    }

    // Runs once per block, as soon as the car is 50 m from the junction behind on either axis.
    // Cross traffic goes first. FlipLastBarricades then closes the road the car left by and opens
    // the other three roads of that junction.
    if (!g_bFlippedLastBarricades && (g_cx > kTidyDistance || g_cy > kTidyDistance)) {
        RemoveCrossingCars();
        g_bFlippedLastBarricades = true;
        FlipLastBarricades();
    }

    // Within 20 m of the junction ahead, the turning flag follows whether the route turns there.
    if (g_dx < kTurnZoneStart && g_dy < kTurnZoneStart) {
        if (g_iRelDirNext != Turn::Straight) {
            if (!g_bNowTurning) {
                g_fTurnStartTime = g_fTravelTime;
            }
            g_bNowTurning = true;
        } else {
            g_bNowTurning = false;
        }
    }

    // Within 10 m of the junction ahead the block counts as passed, the per-block flags reset and
    // the chain shifts by one. For example, cur (14,20), dst (14,21), nxt (14,22) becomes cur
    // (14,21), dst (14,22).
    if (g_dx < kBlockCountDistance && g_dy < kBlockCountDistance) {
        g_iNoBlockPassed += 1;
        g_bPreparedForNext = false;
        g_bFlippedLastBarricades = false;
        currDir = nextDir;
        g_iCurX = g_iDstX;
        g_iCurY = g_iDstY;
        // g_iNxtX/Y keep their old values here; EnterNextBlock derives the new ones from nextDir
        // and the new junction ahead.
        g_iDstX = g_iNxtX;
        g_iDstY = g_iNxtY;
        g_iRelDirLast = g_iRelDirCur;
        g_iRelDirCur = g_iRelDirNext;
        // The dividers follow the player's current grid cell, not the junction chain.
        PlaceCenterSplits();
        return true;
    }
    return false;
}

void CMap::EnterNextBlock() {
    // The index wraps, so the layout repeats every kRoundDirections blocks. The turn is relative;
    // GetTurnedIndex applies it to nextDir to give the absolute way out of the junction ahead.
    g_iRelDirNext = infoCur.directions[g_iNoBlockPassed % kRoundDirections];
    nextDir.Set(nextDir.GetTurnedIndex(g_iRelDirNext));
    nexRDir.x = -nextDir.x;
    nexRDir.y = -nextDir.y;
    g_iNxtX = g_iDstX + nextDir.x;
    g_iNxtY = g_iDstY + nextDir.y;
    g_bPreparedForNext = false;
    g_bFlippedLastBarricades = false;

    // Needs nextDir and g_iDstX/Y already updated, because it opens the exit road of the junction
    // ahead and moves barricades there.
    PlaceBarricades();
    DropFarCars();
    if (g_iRelDirNext == Turn::Straight) {
        SpawnStraightTraffic();
    }

    // The goal appears only once more blocks are passed than the mission asks for. For Parking
    // with 2 blocks, it appears from the third counted junction on.
    if (g_iNoBlockPassed <= g_iNoBlockForMission) {
        return;
    }
    // The final block runs from the junction behind (J1) to the one ahead (J2).
    const float midX = 70.0f * static_cast<float>(g_iCurX + g_iDstX);
    const float midY = 70.0f * static_cast<float>(g_iCurY + g_iDstY);
    const bool alongY = g_iCurX == g_iDstX;
    if (IsParkingMission(g_iMissionType)) {
        // The bay sits in the outer lane on the car's side of the road, in the
        // gap the parked row leaves; the passenger waits 5 m off the centre line.
        const float side = g_Profile.bRightDriver ? 1.0f : -1.0f;
        parking.bVisible = true;
        if (alongY) {
            // dirSign and side together pick the half of the road. Heading +y with side +1 puts
            // the bay 8 m toward +x, the side on which StartRound places the car.
            const float dirSign = g_iCurY <= g_iDstY ? 1.0f : -1.0f;
            parking.rec.Set(midX + 8.0f * dirSign * side, midY, 10.0f, 2.0f);
            professor.rec.Set(midX + 5.0f * dirSign * side, midY, 10.0f, 2.0f);
        } else {
            const float dirSign = g_iCurX <= g_iDstX ? -1.0f : 1.0f;
            parking.rec.Set(midX, midY + 8.0f * dirSign * side, 2.0f, 10.0f);
            professor.rec.Set(midX, midY + 5.0f * dirSign * side, 2.0f, 10.0f);
        }
        return;
    }
    if (alongY) {
        checkpoint.rec.Set(midX, midY, 10.0f, 2.0f);
    } else {
        checkpoint.rec.Set(midX, midY, 2.0f, 10.0f);
    }
    checkpoint.bVisible = true;
    // For the lane mission, the checkpoint stays hidden while g_iSubMissionCount is 11 or less.
    if (g_iMissionType == MissionType::Lane && g_iSubMissionCount <= 11) {
        checkpoint.bVisible = false;
    }
    // The physics step shows it once the drift is long enough.
    if (g_iMissionType == MissionType::Drift && g_fDriftDistance < 40.0f) {
        checkpoint.bVisible = false;
    }
}

void CMap::PlaceBarricades() {
    // The two sets swap roles: the set at the junction just reached becomes the set behind, and
    // the other set is moved to the junction ahead.
    const int32_t swap = g_iLastBarricadeIndex;
    g_iLastBarricadeIndex = g_iNextBarricadeIndex;
    g_iNextBarricadeIndex = swap;

    for (GObject& b : barricades) {
        b.bVisible = true;
    }
    // Behind the car only the road it leaves by stays open.
    const int k = currDir.GetAngleIndex();
    // Angle index k selects barricade k of a set, so both must share the order used below: 0 at
    // −y, 1 at +x, 2 at +y, 3 at −x. GetAngleIndex must stay in 0..3 to stay inside the eight
    // barricades.
    barricades[g_iLastBarricadeIndex + k].bVisible = false;

    // A parking goal closes every road of the junction at the end of the block.
    const bool parkingGoal =
        IsParkingMission(g_iMissionType) && g_iNoBlockPassed > g_iNoBlockForMission;
    if (!parkingGoal) {
        barricades[g_iNextBarricadeIndex + nextDir.GetAngleIndex()].bVisible = false;
        // (k + 2) % 4 is the side opposite the travel direction, the road the car arrives by. With
        // the exit also open, only the two remaining roads stay closed.
        barricades[g_iNextBarricadeIndex + (k + 2) % 4].bVisible = false;
    }

    const float x = kBlockSize * static_cast<float>(g_iDstX);
    const float y = kBlockSize * static_cast<float>(g_iDstY);
    const int n = g_iNextBarricadeIndex;
    // Only the new set ahead is moved, 32 m from the junction centre on each road. The set behind
    // keeps the place it got a block earlier.
    barricades[n + 0].rec.center.Set(x, y - kBarricadeOffset);
    barricades[n + 1].rec.center.Set(x + kBarricadeOffset, y);
    barricades[n + 2].rec.center.Set(x, y + kBarricadeOffset);
    barricades[n + 3].rec.center.Set(x - kBarricadeOffset, y);

    // Also clears cars that the new placement left under any closed barricade.
    for (const GObject& b : barricades) {
        if (b.bVisible) {
            HideCarsOn(b.rec, cars);
        }
    }
}

void CMap::FlipLastBarricades() {
    for (int i = 0; i < 4; ++i) {
        GObject& b = barricades[g_iLastBarricadeIndex + i];
        b.bVisible = !b.bVisible;
        // Only barricades that were just closed need their road cleared of traffic.
        if (b.bVisible) {
            HideCarsOn(b.rec, cars);
        }
    }
}

void CMap::RemoveCrossingCars() {
    for (Car& car : cars) {
        if (!car.bVisible) {
            continue;
        }
        // Removes traffic perpendicular to the route: with the route along y, cars whose dir.y is
        // 0 travel along x.
        if ((currDir.x == 0 && car.dir.y == 0.0f) || (currDir.y == 0 && car.dir.x == 0.0f)) {
            car.bVisible = false;
        }
    }
}

void CMap::DropFarCars() {
    for (Car& car : cars) {
        // Uses the Manhattan distance. A car 100 m ahead and 50 m aside counts as 150 m and is
        // dropped.
        if (car.bVisible &&
            fabsf(car.rec.center.x - player.m_cx) + fabsf(car.rec.center.y - player.m_cy) >
                kBlockSize) {
            car.bVisible = false;
        }
    }
}

void CMap::PlaceCenterSplits() {
    // Each divider sits 70 m from the player's junction cell, midway along each of its four roads.
    const float x = kBlockSize * static_cast<float>(player.g_iCX);
    const float y = kBlockSize * static_cast<float>(player.g_iCY);
    centersplit[0].rec.center.Set(x, y - 70.0f);
    centersplit[1].rec.center.Set(x, y + 70.0f);
    centersplit[2].rec.center.Set(x - 70.0f, y);
    centersplit[3].rec.center.Set(x + 70.0f, y);
}

void CMap::ClearLaneAhead() {
    if (IsParkingMission(g_iMissionType)) {
        return;
    }
    // Snaps the car onto the road axis by removing sideways velocity and rounding the heading to a
    // multiple of 90 degrees.
    if (currDir.x == 0) {
        player.v.x = 0.0f;
    }
    if (currDir.y == 0) {
        player.v.y = 0.0f;
    }
    player.m_CarAngle = 90.0f * static_cast<float>(currDir.GetAngleIndex());

    const float lateral = currDir.x == 0 ? g_dx : g_dy;
    // Lanes are 3.2 m wide, counted from the centre line. For example, 7.0 m gives 2.18, which is
    // lane 2, and anything past the third lane clamps to 2.
    int lane = static_cast<int>(lateral / 3.2f);
    lane = lane < 0 ? 0 : (lane > 2 ? 2 : lane);

    // Cars in that lane within 15 m of where the car will be in 0.4 s are removed, and every
    // barricade is lifted.
    const float aheadX = player.m_cx + 0.4f * player.v.x;
    const float aheadY = player.m_cy + 0.4f * player.v.y;
    for (Car& car : cars) {
        if (car.bVisible && car.iLane == lane && fabsf(car.rec.center.x - aheadX) <= 15.0f &&
            fabsf(car.rec.center.y - aheadY) <= 15.0f) {
            car.bVisible = false;
        }
    }
    for (GObject& b : barricades) {
        b.bVisible = false;
    }
}
