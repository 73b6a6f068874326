// Sets up rounds with the world code, steps them and writes a PNG of every 3D
// scene through the renderer, headless.
//
//   scene_shots [output-dir] [WxH ...]     (default: scenes 1334x750 1024x768)
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/MapRenderer.h"
#include "engine/system/ResourcePath.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/Screenshot.h"
#include "tests/support/SceneSetup.h"
#include "tools/shots/ShotOptions.h"

namespace {

struct Shots {
    std::string dir;
    ShotSize size;
    EAGLView* view;
    MapRenderer* renderer;

    void Begin() {
        view->setFramebuffer();
        glViewport(0, 0, size.w, size.h);
        // What the frame's 2D set-up leaves for the 3D views.
        glEnable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        renderer->drawCalls = 0;
    }
    void Save(const char* name) {
        const std::string file = ShotFile(dir, name, size);
        glFinish();
        if (!WriteScreenshot(file.c_str(), 0, 0, size.w, size.h)) {
            fprintf(stderr, "cannot write %s\n", file.c_str());
            exit(1);
        }
        printf("%s  (%d draw calls)\n", file.c_str(), renderer->drawCalls);
    }
};

void ShootAll(Shots& s) {
    MapRenderer& r = *s.renderer;

    // Car select: the chosen car resting at the showroom spot, the camera a
    // quarter of the way round it.
    {
        scenesetup::PrepareWorld();
        CMap map;
        map.g_iCarMode = 3;
        map.ResetForCarSelect();
        map.player.Place(3, 1960.0f - 4.8f, 1984.0f, 180.0f);
        s.Begin();
        r.DrawCarSelect(map, 2.0f);
        s.Save("carselect");
    }

    // A SPEED round driven for a few seconds with traffic around.
    CMap map;
    scenesetup::PrepareWorld();
    scenesetup::DriveRound(map, 0, 2, 3.0f);
    scenesetup::FillTraffic(map, 40);
    for (int mode : {2, 3}) {
        s.Begin();
        r.DrawDrivingScene(map, mode);
        s.Save(mode == 2 ? "chase-far" : "chase-near");
    }
    s.Begin();
    r.DrawDrivingScene(map, 4);
    r.DrawMirrors(map, true, true, true);
    s.Save("cockpit-mirrors");

    // Success: the camera stands where the car will be in 0.9 s, 16 m aside.
    r.camSuccess.pos.x = map.player.m_cx + 0.9f * map.player.v.x + 16.0f * map.currDir.y;
    r.camSuccess.pos.z = map.player.m_cy + 0.9f * map.player.v.y + 16.0f * map.currDir.x;
    s.Begin();
    r.DrawSuccessScene(map, 1.0f);
    s.Save("success");

    // Crash: the driver got out, the police came.
    map.PlaceDriver();
    for (float t : {0.0f, 4.0f}) {
        s.Begin();
        r.DrawCrashScene(map, t);
        s.Save(t == 0.0f ? "crash-start" : "crash-orbit");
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
        s.Begin();
        r.DrawCrashScene(park, 3.0f);
        s.Save("parking");
    }

    // Online: the opponent's ghost beside the player.
    map.g_bOnlineMode = true;
    map.opponent.Place(5, map.player.m_cx + 3.2f, map.player.m_cy + 7.0f, map.player.m_CarAngle);
    s.Begin();
    r.DrawDrivingScene(map, 3);
    s.Save("online-ghost");

    // Garage: the car over a plain background.
    for (int car : {0, 29}) {
        s.Begin();
        glClearColor(0.25f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        r.DrawGarageCar(car);
        char name[32];
        snprintf(name, sizeof name, "garage-%02d", car);
        s.Save(name);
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
            s.Begin();
            r.DrawDrivingScene(own, 4);
            char name[32];
            snprintf(name, sizeof name, "cockpit-car%02d%s", car, right ? "-right" : "");
            s.Save(name);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ShotOptions options;
    if (!options.Read(argc, argv, "scenes", {{1334, 750}, {1024, 768}})) {
        return 2;
    }
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }

    // One context for every size, so the cached textures stay valid.
    HeadlessSurface surface;
    if (!surface.Create(options.sizes[0].w, options.sizes[0].h)) {
        fprintf(stderr, "no headless GL ES 1 context\n");
        return 1;
    }
    EAGLView view;
    view.setContext(&surface);
    for (const ShotSize& sz : options.sizes) {
        surface.Resize(sz.w, sz.h);
        view.layoutSubviews();
        view.setFramebuffer();
        MapRenderer renderer;
        renderer.Init(sz.w, sz.h);
        Shots shots{options.dir, sz, &view, &renderer};
        ShootAll(shots);
    }
    view.setContext(nullptr);
    return 0;
}
