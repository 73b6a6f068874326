#pragma once
#include <cmath>

#include "engine/world/CMap.h"
#include "engine/world/GameMode.h"
#include "engine/world/PlayerProfile.h"

// A small test driver for whole rounds: it reads the world the way a player
// reads the screen, works the pedals, wheel and gear lever, and runs the
// world's checks in the order the driving controller does each frame:
// physics step, crash, fuel and time, lane coin, lane choice, block progress
// (entering the next block), mission check.
struct ScriptedDriver {
    enum class Plan {
        // Follow the layout's turns, keep clear of traffic, reach the goal.
        FollowRoute,
        // Keep straight on at every junction, into the barricades, and never
        // brake.
        IgnoreTurns,
        // Chase the traffic car ahead and never brake for it.
        RamTraffic,
    };
    enum class Outcome { Completed, Crashed, Failed, TimedOut };

    struct Report {
        Outcome outcome = Outcome::TimedOut;
        float seconds = 0.0f;
        bool offRoad = false;
        bool hitBarricadeOrSplit = false;
        bool hitTraffic = false;
    };

    explicit ScriptedDriver(CMap& world, Plan drivePlan = Plan::FollowRoute)
        : map(world), plan(drivePlan) {}

    CMap& map;
    Plan plan;
    float dt = 1.0f / 60.0f;

    Report Drive(float maxSeconds) {
        Report report;
        // Countdown: the brake is held while the engine revs.
        for (float t = 0.0f; t <= 2.4f; t += dt) {
            map.StepPhysics(GameMode::Countdown, false, true, dt, 0.0f);
        }
        for (float t = 0.0f; t < maxSeconds; t += dt) {
            bool accel = false, brake = false;
            float steer = 0.0f;
            Decide(accel, brake, steer);
            map.StepPhysics(GameMode::Driving, accel, brake, dt, steer);
            report.seconds = map.g_fTravelTime;
            if (map.CheckCrash()) {
                report.outcome = Outcome::Crashed;
                report.offRoad = map.player.IsOffRoad();
                report.hitBarricadeOrSplit = map.HitsBarricadeOrSplit();
                report.hitTraffic = map.HitsTraffic();
                return report;
            }
            if (map.g_fSpeed < 0.1f && (map.g_fGasLeft < 0.0f || map.g_fTravelTime > 180.0f)) {
                report.outcome = Outcome::Failed;
                return report;
            }
            map.CheckLaneCoin();
            if (map.g_iSubMissionLane < 0) {
                map.ChooseSubMissionLane();
            }
            if (map.UpdateBlockProgress()) {
                map.EnterNextBlock();
            }
            if (map.CheckMissionComplete()) {
                report.outcome = Outcome::Completed;
                return report;
            }
        }
        return report;
    }

private:
    static constexpr float kRad = 0.01745329f;

    struct V {
        float x, y;
        V operator+(V o) const { return {x + o.x, y + o.y}; }
        V operator-(V o) const { return {x - o.x, y - o.y}; }
        V operator*(float s) const { return {x * s, y * s}; }
        float Dot(V o) const { return x * o.x + y * o.y; }
        float Cross(V o) const { return x * o.y - y * o.x; }
    };

    float driftClock = 0.0f;
    float driftSign = 1.0f;

    static V Dir(const Direction& d) { return {static_cast<float>(d.x), static_cast<float>(d.y)}; }
    // Lane centre offset from a road's centre line on the side the player
    // keeps to, for a car driving along d.
    static V Off(V d, float lateral) {
        const float side = g_Profile.bRightDriver ? -1.0f : 1.0f;
        return V{-lateral * d.y, lateral * d.x} * side;
    }
    static float LaneOffset(int lane) { return 1.6f + 3.2f * static_cast<float>(lane); }
    static float Wrap(float a) {
        while (a > 180.0f) {
            a -= 360.0f;
        }
        while (a < -180.0f) {
            a += 360.0f;
        }
        return a;
    }
    static float HeadingTo(V v) { return atan2f(v.x, -v.y) / kRad; }

    bool IsParkingMission() const {
        return map.g_iMissionType == MissionType::VipEscort ||
               map.g_iMissionType == MissionType::Parking;
    }

    // Pure pursuit: the wheel that bends the car's path through the target.
    float SteerTowards(V pos, float heading, V target) const {
        const V to = target - pos;
        const float dist = sqrtf(to.Dot(to));
        if (dist < 0.01f) {
            return 0.0f;
        }
        const float alpha = Wrap(HeadingTo(to) - heading) * kRad;
        const float curvatureDeg = 2.0f * sinf(alpha) / dist / kRad;
        float steer = curvatureDeg / map.player.m_WheelFactor;
        return steer > 1.0f ? 1.0f : (steer < -1.0f ? -1.0f : steer);
    }

    // Speed that still lets the car stop (or slow to `floor`) within `room`.
    static float SpeedFor(float room, float decel, float floor) {
        return sqrtf(floor * floor + 2.0f * decel * (room > 0.0f ? room : 0.0f));
    }

public:
    // One frame's pedals and steering input (-1..1) for the world as it
    // stands; a parking manoeuvre may also move the gear lever (g_iGear).
    void Decide(bool& accel, bool& brake, float& steer) {
        if (plan == Plan::IgnoreTurns) {
            // Wheel straight, steady speed, eyes shut.
            steer = 0.0f;
            accel = map.g_fSpeed < 11.0f;
            return;
        }
        const SCar& p = map.player;
        const V pos{p.m_cx, p.m_cy};
        const float heading = p.m_CarAngle;
        const V fwd{sinf(heading * kRad), -cosf(heading * kRad)};
        const float speed = map.g_fSpeed;
        const bool brakes = map.g_iMissionType != MissionType::BrokenBrake;
        const float decel = brakes ? 3.0f : 0.45f;

        const V a = Dir(map.currDir);
        const V b = Dir(map.nextDir);
        const V j{kBlockSize * map.g_iDstX, kBlockSize * map.g_iDstY};
        const int turn = map.g_iRelDirNext;

        int lane = 1;
        bool waitForGap = false;
        if (map.g_iMissionType == MissionType::Lane && map.g_iSubMissionLane >= 0) {
            lane = map.g_iSubMissionLane;
            // Over the shoulder: stay put while a car is beside or just behind.
            if (lane != map.GetLaneIndex() && !LaneIsFree(pos, a, lane)) {
                lane = map.GetLaneIndex();
                waitForGap = true;
            }
        }
        float cruise = 11.0f;
        if (map.g_iMissionType == MissionType::Highway || map.g_iMissionType == MissionType::Lane) {
            cruise = 13.0f;
        } else if (!brakes) {
            cruise = 8.0f;
        }
        if (waitForGap) {
            // Drop back so the car beside passes or the one ahead pulls away.
            cruise = 7.0f;
        }

        // The chaser picks the lane of the nearest car ahead on its road.
        int aheadLane = -1;
        float nearest = 1e9f;
        for (const Car& car : map.cars) {
            const float f = (V{car.rec.center.x, car.rec.center.y} - pos).Dot(fwd);
            if (plan == Plan::RamTraffic && car.bVisible && V{car.dir.x, car.dir.y}.Dot(a) > 0.5f &&
                f > 0.0f && f < nearest) {
                nearest = f;
                aheadLane = car.iLane;
            }
        }
        if (plan == Plan::RamTraffic && aheadLane >= 0) {
            lane = aheadLane;
            cruise = 16.0f;
        }

        float la = LaneOffset(lane);
        const float tCar = (pos - j).Dot(a);
        const float look = fmaxf(4.0f, 0.5f * speed + 2.5f);
        float target = cruise;
        V aim = j + Off(a, la) + a * (tCar + look);

        // The turn being driven: the one just counted while the car is still
        // in it, or else the one ahead.
        const V jc{kBlockSize * map.g_iCurX, kBlockSize * map.g_iCurY};
        const int curKey = map.g_iCurX * 1000 + map.g_iCurY;
        const int dstKey = map.g_iDstX * 1000 + map.g_iDstY;
        bool inTurn = false;
        V tj = j, ta = a, tb = b;
        const bool stillInLastTurn = activeBack
                                         ? UTurnProgress(pos, jc - activeA * turnShift, activeA,
                                                         LaneOffset(1)) < 3.14159265f * 4.8f + 10.0f
                                         : (pos - jc).Dot(a) < 12.0f;
        if (activeKey == curKey && stillInLastTurn) {
            inTurn = true;
            tj = jc;
            ta = activeA;
            tb = a;
        } else if (turn != Turn::Straight) {
            inTurn = true;
            if (activeKey != dstKey) {
                activeKey = dstKey;
                activeA = a;
                activeBack = turn == Turn::Back;
                turnLocked = false;
                turnShift = 0.0f;
            }
        }

        bool parkingSteer = false;
        if (IsParkingMission() && map.parking.bVisible) {
            ParkingAim(pos, a, j, look, target, aim, steer);
            parkingSteer = true;
        } else if (inTurn && activeBack) {
            // Round the junction centre on a half circle of the lane's radius.
            const float radius = LaneOffset(1);
            const float arc = 3.14159265f * radius;
            const V side = Off(ta, 1.0f);
            ChooseUTurnShift(pos, tj, ta, radius);
            const V centre = tj - ta * turnShift;
            const float progress = UTurnProgress(pos, centre, ta, radius);
            const float sAim = progress + look;
            if (sAim < 0.0f) {
                aim = centre + side * radius + ta * sAim;
            } else if (sAim < arc) {
                const float phi = sAim / radius;
                aim = centre + side * (radius * cosf(phi)) + ta * (radius * sinf(phi));
            } else {
                aim = centre - side * radius - ta * (sAim - arc);
            }
            target = fminf(target, SpeedFor(-progress - 4.0f, decel, 3.5f));
        } else if (inTurn) {
            const float t = (pos - tj).Dot(ta);
            float lb = LaneOffset(1);
            ChooseTurnLanes(tj, ta, tb, t, la, lb);
            const float uCorner = Off(ta, la).Dot(tb);
            const float remaining = Off(tb, lb).Dot(ta) - t;
            if (remaining < look) {
                // Past the corner, progress is measured along the new road.
                const float u =
                    remaining > 0.0f ? uCorner + (look - remaining) : (pos - tj).Dot(tb) + look;
                aim = tj + Off(tb, LateralAfterTurn(u, lb)) + tb * u;
            } else {
                aim = tj + Off(ta, la) + ta * (t + look);
            }
            target = fminf(target, SpeedFor(remaining - 3.0f, decel, 6.0f));
        }
        // Still swinging round after the block was counted.
        if (fabsf(Wrap(heading - 90.0f * map.currDir.GetAngleIndex())) > 20.0f) {
            target = fminf(target, 6.0f);
        }
        float gap = 1e9f;
        if (plan != Plan::RamTraffic && !parkingSteer) {
            float aheadSpeed = 0.0f;
            gap = GapAlong(pos, aim, fwd, aheadSpeed);
            target = fminf(target, fmaxf(aheadSpeed, 0.0f) + SpeedFor(gap, decel, 0.0f));
            if (MovingCarCrossesPath(pos, aim, speed)) {
                target = 0.0f;
            }
        }

        if (!parkingSteer) {
            steer = SteerTowards(pos, heading, aim);
        }
        // Slides only in the middle lane with the road ahead empty: the tail
        // swings a metre or so either way.
        if (map.g_iMissionType == MissionType::Drift && map.g_fDriftDistance < 45.0f &&
            !map.parking.bVisible && la == LaneOffset(1) && gap > 30.0f) {
            Drift(heading, pos, aim, j, a, steer, target);
        }

        if (map.g_iGear == 0) {
            accel = false;
            brake = true;
            return;
        }
        accel = speed < target - 0.2f;
        brake = speed > target + 0.5f || target <= 0.0f;
    }

private:
    // Traffic queued in front of a closed road can stand across the usual
    // line through a junction: take the first pair of lanes (before and after
    // the corner) whose line is clear of standing cars. Kept once the car is
    // close to the corner.
    void ChooseTurnLanes(V j, V a, V b, float tCar, float& la, float& lb) {
        // A plan is kept near the corner, unless the car had to stop for
        // traffic that has since closed the line.
        if (turnLocked && (map.g_fSpeed > 0.5f || LineIsClear(j, a, b, tCar, turnLa, turnLb))) {
            la = turnLa;
            lb = turnLb;
            return;
        }
        // A negative lane is on the far side of the centre line, left again
        // before the divider starts.
        static const float kPairs[][2] = {
            {4.8f, 4.8f}, {1.6f, 1.6f}, {8.0f, 8.0f}, {4.8f, 1.6f},  {4.8f, 8.0f},  {1.6f, 4.8f},
            {8.0f, 4.8f}, {1.6f, 8.0f}, {8.0f, 1.6f}, {4.8f, -1.6f}, {1.6f, -1.6f}, {8.0f, -1.6f}};
        for (const auto& pair : kPairs) {
            if (LineIsClear(j, a, b, tCar, pair[0], pair[1])) {
                la = pair[0];
                lb = pair[1];
                break;
            }
        }
        turnLocked = Off(b, lb).Dot(a) - tCar < 3.0f;
        turnLa = la;
        turnLb = lb;
    }

    // A turn back normally rounds the junction centre; when standing traffic
    // fills the junction, the half circle moves back towards the car, as far
    // as the centre divider allows.
    void ChooseUTurnShift(V pos, V j, V a, float radius) {
        if (turnLocked) {
            return;
        }
        const V side = Off(a, 1.0f);
        for (float shift : {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f}) {
            const V centre = j - a * shift;
            bool clear = true;
            for (float phi = 0.0f; phi < 3.3f && clear; phi += 0.15f) {
                clear =
                    !StandingCarAt(centre + side * (radius * cosf(phi)) + a * (radius * sinf(phi)));
            }
            for (float u = 0.0f; u < 15.0f && clear; u += 1.0f) {
                clear = !StandingCarAt(centre - side * radius - a * u);
            }
            if (clear) {
                turnShift = shift;
                break;
            }
        }
        turnLocked = UTurnProgress(pos, j - a * turnShift, a, radius) > -3.0f;
    }

    // Distance driven along a turn back: negative on the approach, then
    // along the half circle, then along the road back.
    static float UTurnProgress(V pos, V j, V a, float radius) {
        const V rel = pos - j;
        const float x = rel.Dot(Off(a, 1.0f));
        const float y = rel.Dot(a);
        if (y < 0.0f && x > 0.0f) {
            return y;
        }
        if (y < 0.0f) {
            return 3.14159265f * radius - y;
        }
        return atan2f(y, x) * radius;
    }

    static float LateralAfterTurn(float u, float lb) {
        if (lb >= 0.0f || u <= 1.5f) {
            return lb;
        }
        if (u >= 8.5f) {
            return 4.8f;
        }
        const float w = (u - 1.5f) / 7.0f;
        return lb + (4.8f - lb) * w * w * (3.0f - 2.0f * w);
    }

    bool LineIsClear(V j, V a, V b, float tCar, float la, float lb) const {
        const float tCorner = Off(b, lb).Dot(a);
        for (float t = tCar + 4.0f; t < tCorner; t += 1.0f) {
            if (StandingCarAt(j + Off(a, la) + a * t)) {
                return false;
            }
        }
        const float uCorner = Off(a, la).Dot(b);
        for (float u = uCorner; u < uCorner + 25.0f; u += 1.0f) {
            if (StandingCarAt(j + Off(b, LateralAfterTurn(u, lb)) + b * u)) {
                return false;
            }
        }
        return true;
    }

    bool StandingCarAt(V point) const {
        const float room = map.player.m_fHalfWidth + 0.8f;
        for (const Car& car : map.cars) {
            if (car.bVisible && (car.bBrake || fabsf(car.v.x) + fabsf(car.v.y) < 0.5f) &&
                fabsf(point.x - car.rec.center.x) < car.rec.halfwidth + room &&
                fabsf(point.y - car.rec.center.y) < car.rec.halfheight + room) {
                return true;
            }
        }
        return false;
    }

    int activeKey = -1;
    V activeA{0.0f, 1.0f};
    bool activeBack = false;
    bool turnLocked = false;
    float turnLa = 4.8f, turnLb = 4.8f;
    float turnShift = 0.0f;

    bool LaneIsFree(V pos, V a, int lane) const {
        for (const Car& car : map.cars) {
            if (!car.bVisible || car.iLane != lane || V{car.dir.x, car.dir.y}.Dot(a) < 0.5f) {
                continue;
            }
            const float along = (V{car.rec.center.x, car.rec.center.y} - pos).Dot(a);
            const float closing = V{car.v.x, car.v.y}.Dot(a) - map.g_fSpeed;
            const float behind = 7.0f + (closing > 0.0f ? 2.5f * closing : 0.0f);
            if (along > -behind && along < 12.0f) {
                return false;
            }
        }
        return true;
    }

    // Room to the nearest traffic car in the way the car is heading for.
    float GapAlong(V pos, V aim, V fwd, float& aheadSpeed) const {
        V way = aim - pos;
        const float len = sqrtf(way.Dot(way));
        way = len > 0.01f ? way * (1.0f / len) : fwd;
        float gap = 1e9f;
        for (const Car& car : map.cars) {
            if (!car.bVisible) {
                continue;
            }
            const V rel = V{car.rec.center.x, car.rec.center.y} - pos;
            const float f = rel.Dot(way);
            const float across = fabsf(way.Cross(rel));
            const float halfAlong =
                fabsf(way.x) * car.rec.halfwidth + fabsf(way.y) * car.rec.halfheight;
            const float halfAcross =
                fabsf(way.y) * car.rec.halfwidth + fabsf(way.x) * car.rec.halfheight;
            if (f > 0.0f && across < map.player.m_fHalfWidth + halfAcross + 0.6f) {
                const float g = f - halfAlong - 2.5f;
                if (g < gap) {
                    gap = g;
                    aheadSpeed = V{car.v.x, car.v.y}.Dot(way);
                }
            }
        }
        return gap;
    }

    // Looks a moment ahead along the path for a moving car that will be
    // where the car is going: the driver then waits for it to pass.
    bool MovingCarCrossesPath(V pos, V aim, float speed) const {
        V way = aim - pos;
        const float len = sqrtf(way.Dot(way));
        if (len < 0.01f) {
            return false;
        }
        way = way * (1.0f / len);
        const float pace = fmaxf(speed, 3.0f);
        const float reach = map.player.circleCur[0].radius + 0.5f;
        for (const Car& car : map.cars) {
            if (!car.bVisible || fabsf(car.v.x) + fabsf(car.v.y) < 0.5f) {
                continue;
            }
            for (float tau = 0.2f; tau <= 1.61f; tau += 0.2f) {
                const V me = pos + way * (pace * tau);
                const float cx = car.rec.center.x + car.v.x * tau;
                const float cy = car.rec.center.y + car.v.y * tau;
                if (fabsf(me.x - cx) < car.rec.halfwidth + reach &&
                    fabsf(me.y - cy) < car.rec.halfheight + reach) {
                    return true;
                }
            }
        }
        return false;
    }

    // Weaves along a straight with the tail out, first one way then the other.
    void Drift(float heading, V pos, V aim, V j, V a, float& steer, float& target) {
        const float toJunction = -(pos - j).Dot(a);
        const V behind{kBlockSize * map.g_iCurX, kBlockSize * map.g_iCurY};
        const float fromJunction = fabsf((pos - behind).Dot(a));
        if (map.g_iRelDirNext == Turn::Back || toJunction < 45.0f || fromJunction < 25.0f) {
            return;
        }
        driftClock += dt;
        if (driftClock > 0.35f) {
            driftClock = 0.0f;
            driftSign = -driftSign;
        }
        const float want = HeadingTo(aim - pos) + driftSign * 30.0f;
        const float err = Wrap(want - heading);
        steer = fmaxf(-1.0f, fminf(1.0f, err * 0.08f));
        target = 13.0f;
    }

    // Parks the way a driver does between two parked cars: past the bay,
    // then back in with an S at full lock (out by phi, back by phi, which
    // moves the car 2R(1 - cos phi) across and 2R sin phi along the road),
    // then a little forward onto the bay, and gear P.
    void ParkingAim(V pos, V a, V j, float look, float& target, V& aim, float& steer) {
        const SCar& p = map.player;
        const V bay{map.parking.rec.center.x, map.parking.rec.center.y};
        const float toBay = (bay - pos).Dot(a);
        const float tCar = (pos - j).Dot(a);
        const float lateral = (pos - j).Dot(Off(a, 1.0f));
        const float radius = 1.0f / (p.m_WheelFactor * kRad);
        float c = 1.0f - (8.0f - lateral) / (2.0f * radius);
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        const float phi = acosf(c) / kRad;
        const float run = 2.0f * radius * sinf(phi * kRad);
        const float offAxis = Wrap(p.m_CarAngle - 90.0f * map.currDir.GetAngleIndex());
        // Towards the outer lane is a right turn when keeping right.
        const float outward = g_Profile.bRightDriver ? -1.0f : 1.0f;
        const bool stopped = map.g_fSpeed < 0.05f;
        aim = pos;

        switch (parkPhase) {
            case 0: {
                // Stop where backing in ends 1 m short of the bay.
                const float remaining = toBay + run - 1.0f;
                aim = j + Off(a, 4.8f) + a * (tCar + look);
                steer = SteerTowards(pos, p.m_CarAngle, aim);
                target = fminf(target, SpeedFor(remaining - 12.0f, 2.0f, 1.5f));
                target = fminf(target, SpeedFor(remaining, 1.0f, 0.0f));
                if (remaining < 0.05f) {
                    target = 0.0f;
                }
                if (stopped && remaining < 0.3f) {
                    parkPhase = 1;
                    parkPhi = phi;
                    map.g_iGear = 1;
                }
                return;
            }
            case 1:
                target = 1.0f;
                steer = outward;
                if (fabsf(offAxis) >= parkPhi) {
                    parkPhase = 2;
                }
                return;
            case 2:
                target = 1.0f;
                steer = -outward;
                if (offAxis * outward >= -0.2f) {
                    parkPhase = 3;
                }
                return;
            case 3:
                target = 0.0f;
                steer = 0.0f;
                if (stopped) {
                    map.g_iGear = 3;
                    parkPhase = 4;
                }
                return;
            default:
                aim = j + Off(a, 8.0f) + a * (tCar + 3.0f);
                steer = SteerTowards(pos, p.m_CarAngle, aim);
                target = fminf(0.8f, SpeedFor(toBay, 0.5f, 0.0f));
                if (toBay < 0.15f) {
                    target = 0.0f;
                    if (stopped) {
                        map.g_iGear = 0;
                    }
                }
                return;
        }
    }

    int parkPhase = 0;
    float parkPhi = 0.0f;
};
