/*
 * Decides crashes, where the crashed driver stands, lane coins and mission completion. Collision
 * uses the car's circles: the first one bounds the whole car, and a hit needs one of the three
 * inner ones. Lane tests take the car's sideways offset as its distance to the junction ahead
 * across the road, measured in 3.2 m lanes.
 */
#include <cmath>

#include "engine/system/Random.h"
#include "engine/world/CMap.h"
#include "engine/world/CollisionTester.h"

namespace {

// The bounding circle is the quick test; the three inner circles decide.
bool CarHits(const SCar& car, const RectangleC& rec) {
    if (!g_Collision.CircleOverlapsRect(car.circleCur[0], rec)) {
        return false;
    }
    for (int i = 1; i < 4; ++i) {
        if (g_Collision.CircleOverlapsRect(car.circleCur[i], rec)) {
            return true;
        }
    }
    return false;
}

// Folds a heading onto 0..90 so both directions along an axis compare alike.
float FoldQuarter(float angle) {
    // Expects a heading already in 0..360. For example, 268 becomes 178 and then 88, and 180 ends
    // at 90.
    while (angle > 90.0f) {
        angle -= 90.0f;
    }
    return angle;
}

float Lane(int lane) {
    // Gives lane centres at 1.6, 4.8 and 8.0 m from the centre line.
    return 1.6f + 3.2f * static_cast<float>(lane);
}

constexpr float kDegToRad = 0.01745329f;

}  // namespace

bool CMap::IsCrashed() {
    // Short-circuits, so traffic is tested only when neither the road edge nor a barricade or
    // divider was hit.
    return player.IsOffRoad() || HitsBarricadeOrSplit() || HitsTraffic();
}

bool CMap::HitsBarricadeOrSplit() {
    for (const GObject& b : barricades) {
        if (b.bVisible && CarHits(player, b.rec)) {
            return true;
        }
    }
    // Dividers are solid even where they are not drawn.
    for (const GObject& s : centersplit) {
        if (CarHits(player, s.rec)) {
            return true;
        }
    }
    return false;
}

bool CMap::HitsTraffic() {
    for (const Car& car : cars) {
        if (car.bVisible && CarHits(player, car.rec)) {
            return true;
        }
    }
    return false;
}

bool CMap::CheckCrash() {
    const bool crashed = IsCrashed();
    if (crashed) {
        PlaceDriver();
    }
    return crashed;
}

void CMap::PlaceDriver() {
    const float heading = player.m_CarAngle * kDegToRad;
    // Start on the car's left, go round the back, the right and the front.
    for (int n = 270; n >= -72; n -= 18) {
        Vector2 forward(sinf(heading), -cosf(heading));
        forward.Rotate(static_cast<float>(n));
        driver.rec.center.Set(player.m_cx + 3.0f * forward.x, player.m_cy + 3.0f * forward.y);
        if (IsDriverSpotFree()) {
            break;
        }
    }
    driver.bVisible = true;
}

bool CMap::IsDriverSpotFree() {
    const RectangleC& d = driver.rec;
    if (CarHits(player, d)) {
        return false;
    }
    for (const GObject& b : barricades) {
        if (b.bVisible && g_Collision.RectsOverlap(b.rec, d)) {
            return false;
        }
    }
    for (const GObject& s : centersplit) {
        if (g_Collision.RectsOverlap(s.rec, d)) {
            return false;
        }
    }
    for (const Car& car : cars) {
        if (car.bVisible && g_Collision.RectsOverlap(car.rec, d)) {
            return false;
        }
    }
    // Besides touching nothing, the driver must stand wholly inside the 20 m band around one of
    // the two road axes through the player's cell. At cell x 14 that is 1950 to 1970 in x.
    const float x = kBlockSize * static_cast<float>(player.g_iCX);
    const float y = kBlockSize * static_cast<float>(player.g_iCY);
    const bool inX = x - 10.0f < d.center.x - d.halfwidth && d.center.x + d.halfwidth < x + 10.0f;
    const bool inY = y - 10.0f < d.center.y - d.halfheight && d.center.y + d.halfheight < y + 10.0f;
    return inX || inY;
}

int CMap::GetLaneIndex() const {
    const float lateral = currDir.x == 0 ? g_dx : g_dy;
    const int lane = static_cast<int>(lateral / 3.2f);
    return lane < 0 ? 0 : (lane > 2 ? 2 : lane);
}

void CMap::ChooseSubMissionLane() {
    if (parking.bVisible || g_iSubMissionLane >= 0) {
        return;
    }
    // A new lane is chosen only 20 m after the last one was finished, and not close to either
    // junction.
    if (g_fTravelDistance < g_fTravelDistanceWhenSubMissionFinished + 20.0f) {
        return;
    }
    if ((g_cx < 12.0f && g_cy < 12.0f) || (g_dx < 20.0f && g_dy < 20.0f)) {
        return;
    }
    const uint32_t r = sys::arc4random();
    // Adding 1 or 2 modulo 3 never picks the current lane; from lane 2 it gives 0 or 1.
    g_iSubMissionLane =
        static_cast<int32_t>((static_cast<uint32_t>(GetLaneIndex()) + 1u + (r & 1u)) % 3u);
}

bool CMap::CheckLaneCoin() {
    if (parking.bVisible || g_iSubMissionLane < 0 || g_iSubMissionLane > 2) {
        return false;
    }
    if ((g_cx < 11.0f && g_cy < 11.0f) || (g_dx < 11.0f && g_dy < 11.0f)) {
        return false;
    }
    const float lateral = currDir.x == 0 ? g_dx : g_dy;
    // The whole car width must fit within 1.5 m of the lane centre. With a half width of 0.9, the
    // centre may stray only 0.6 m.
    if (fabsf(Lane(g_iSubMissionLane) - lateral) > 1.5f - player.m_fHalfWidth) {
        return false;
    }
    const float a = FoldQuarter(player.m_CarAngle);
    // The heading must lie within 5 degrees of a road axis.
    if (a > 5.0f && a < 85.0f) {
        return false;
    }
    // Marks the coin as taken and restarts the 20 m wait before the next lane.
    g_fTravelDistanceWhenSubMissionFinished = g_fTravelDistance;
    g_iSubMissionLane = -1;
    g_iAcquiredCoinForThisStage += 1;
    g_iSubMissionCount += 1;
    return true;
}

bool CMap::CheckMissionComplete() {
    if (g_iMissionType != MissionType::VipEscort && g_iMissionType != MissionType::Parking) {
        // Other missions finish when the bounding circle touches the visible checkpoint.
        return checkpoint.bVisible &&
               g_Collision.CircleOverlapsRect(player.circleCur[0], checkpoint.rec);
    }
    if (!parking.bVisible) {
        return false;
    }
    // Cleared on each check and set again only while the car stands placed in the bay, so it
    // reflects the current frame.
    g_bInParkingLot = false;
    if (fabsf(player.m_cx - parking.rec.center.x) > 0.8f ||
        fabsf(player.m_cy - parking.rec.center.y) > 0.8f) {
        return false;
    }
    // The car must stand along the road, facing either way.
    const float theta = player.m_CarAngle;
    // With the road along y, headings near 90 or 270 lie across it; with the road along x, those
    // near 0 or 180 do. The fold below then narrows what is left to within 8 degrees of an axis.
    if (currDir.x == 0) {
        if ((theta > 80.0f && theta < 100.0f) || (theta > 260.0f && theta < 280.0f)) {
            return false;
        }
    } else if (theta < 10.0f || theta > 350.0f || (theta > 170.0f && theta < 190.0f)) {
        return false;
    }
    const float a = FoldQuarter(theta);
    if (a > 8.0f && a < 82.0f) {
        return false;
    }
    g_bInParkingLot = true;
    // Standing in place sets g_bInParkingLot, but the mission finishes only with the lever in
    // park.
    if (g_iGear != 0) {
        return false;
    }
    professor.bVisible = true;
    return true;
}
