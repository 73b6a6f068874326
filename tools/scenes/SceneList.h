#pragma once
// Every 3D scene of a running round, set up with the world code and drawn
// through the renderer: the list that scene_shots writes as PNGs and that
// the culling test draws twice.
#include <GLES/gl.h>

#include <cstdio>

#include "engine/graphics/MapRenderer.h"
#include "tests/support/SceneSetup.h"

namespace sceneshots {

// What the frame's 2D set-up leaves for the 3D views, on a bound, cleared
// framebuffer of w x h pixels.
inline void BeginShot(MapRenderer& r, int w, int h) {
    glViewport(0, 0, w, h);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    r.drawCalls = 0;
}

// Calls shoot(name, draw) for every scene in turn; `draw` draws the scene
// (after BeginShot) and may be called more than once.
template <class Shoot>
void ForEachScene(MapRenderer& r, Shoot&& shoot) {
    // Car select: the chosen car resting at the showroom spot, the camera a
    // quarter of the way round it.
    {
        scenesetup::PrepareWorld();
        CMap map;
        map.g_iCarMode = 3;
        map.ResetForCarSelect();
        map.player.Place(3, 1960.0f - 4.8f, 1984.0f, 180.0f);
        shoot("carselect", [&] { r.DrawCarSelect(map, 2.0f); });
    }

    // A SPEED round driven for a few seconds with traffic around.
    CMap map;
    scenesetup::PrepareWorld();
    scenesetup::DriveRound(map, 0, 2, 3.0f);
    scenesetup::FillTraffic(map, 40);
    for (int mode : {2, 3}) {
        shoot(mode == 2 ? "chase-far" : "chase-near", [&] { r.DrawDrivingScene(map, mode); });
    }
    shoot("cockpit-mirrors", [&] {
        r.DrawDrivingScene(map, 4);
        r.DrawMirrors(map, true, true, true);
    });

    // Success: the camera stands where the car will be in 0.9 s, 16 m aside.
    r.camSuccess.pos.x = map.player.m_cx + 0.9f * map.player.v.x + 16.0f * map.currDir.y;
    r.camSuccess.pos.z = map.player.m_cy + 0.9f * map.player.v.y + 16.0f * map.currDir.x;
    shoot("success", [&] { r.DrawSuccessScene(map, 1.0f); });

    // Crash: the driver got out, the police came.
    map.PlaceDriver();
    for (float t : {0.0f, 4.0f}) {
        shoot(t == 0.0f ? "crash-start" : "crash-orbit", [&] { r.DrawCrashScene(map, t); });
    }

    // Parking: a PARKING round whose bay is in the first block, the car
    // parked in it in gear P and the passengers shown beside it.
    {
        CMap park;
        scenesetup::PrepareWorld();
        scenesetup::DriveRound(park, 5, 2, 1.0f);
        park.g_iNoBlockPassed = park.g_iNoBlockForMission + 1;
        park.EnterNextBlock();
        park.player.Place(2, park.parking.rec.center.x, park.parking.rec.center.y, 180.0f);
        park.g_iGear = 0;
        park.CheckMissionComplete();
        shoot("parking", [&] { r.DrawCrashScene(park, 3.0f); });
    }

    // Online: the opponent's ghost beside the player.
    map.g_bOnlineMode = true;
    map.opponent.Place(5, map.player.m_cx + 3.2f, map.player.m_cy + 7.0f, map.player.m_CarAngle);
    shoot("online-ghost", [&] { r.DrawDrivingScene(map, 3); });

    // Garage: the car over a plain background.
    for (int car : {0, 29}) {
        char name[32];
        snprintf(name, sizeof name, "garage-%02d", car);
        shoot(name, [&] {
            glClearColor(0.25f, 0.3f, 0.4f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            r.DrawGarageCar(car);
        });
    }

    // Every car's cockpit on an empty road, and the starter car's with the
    // driver seated on the right.
    for (int car = 0; car < kCarModelCount; ++car) {
        for (bool right : {false, true}) {
            if (right && car != 0) {
                continue;
            }
            CMap own;
            scenesetup::PrepareWorld(right);
            scenesetup::DriveRound(own, 0, car, 1.0f);
            char name[32];
            snprintf(name, sizeof name, "cockpit-car%02d%s", car, right ? "-right" : "");
            shoot(name, [&] { r.DrawDrivingScene(own, 4); });
        }
    }
}

}  // namespace sceneshots
