/*
 * Places and draws the 3D scenes: car select, garage car, crash, success, the driving views and
 * the mirrors. Each Draw method first calls its Place method to set the camera from the player's
 * car in CMap, then applies the camera and turns on depth test and back-face culling. It then lets
 * DrawWorld draw the round and switches that state off again with EndScene. The Place methods can
 * also be called alone to move a camera without drawing. CarAxes gives the forward and sideways
 * axes the cockpit and mirror cameras are built on.
 */
#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/MapRenderer.h"
#include "engine/world/CMap.h"
#include "engine/world/CarSpecs.h"
#include "engine/world/PlayerProfile.h"

namespace {

// π / 180, for headings kept in degrees.
constexpr float kDegToRad = 0.01745329f;

// Forward axis d = centre − pivot of the player's car (its length is the
// pitch) and the sideways axis s, d turned a quarter to the car's right.
void CarAxes(const SCar& car, Vector2& d, Vector2& s) {
    // Points from the pivot (m_x, m_y) to the centre (m_cx, m_cy), so d is forward but not of unit
    // length.
    d.Set(car.m_cx - car.m_x, car.m_cy - car.m_y);
    s = d;
    s.Rotate(90.0f);
}

// Turns on the state every 3D scene needs, and colour material only where the scene asks for it;
// must be paired with EndScene.
void BeginScene(bool colorMaterial, GLenum frontFace) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    if (colorMaterial) {
        glEnable(GL_COLOR_MATERIAL);
    }
    glFrontFace(frontFace);
}

// Switches off all three, whether or not BeginScene turned colour material on.
void EndScene() {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace

void MapRenderer::PlaceCarSelectCamera(const CMap& map, float angle) {
    // Mirrors the orbit to the side the driver sits on.
    const float side = g_Profile.bRightDriver ? 1.0f : -1.0f;
    // The camera orbits at radius mulFactor. Angle 0 puts it R back along x from a point 4.8
    // toward the driver's side; angle π/2 puts it R back along z. Its y is not touched.
    const float R = camCarSel.mulFactor;
    Vector3& pos = camCarSel.GetPos();
    pos.x = 1960.0f + side * (4.8f - R * cosf(angle));
    pos.z = 1984.0f - R * sinf(angle);
    Vector3& target = camCarSel.GetLookAt();
    target.x = map.player.m_cx;
    target.z = map.player.m_cy;
}

void MapRenderer::DrawCarSelect(const CMap& map, float angle) {
    PlaceCarSelectCamera(map, angle);
    camCarSel.Apply();
    // The same state as BeginScene(true, GL_CCW), so EndScene undoes it.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    DrawWorld(camCarSel, map, 0);
    EndScene();
}

void MapRenderer::DrawGarageCar(int32_t carType) {
    // A type outside the slots draws nothing and leaves the GL state alone.
    if (carType < 0 || carType >= kCarModelSlots) {
        return;
    }
    // The viewport is chosen before Apply, so the shrink measured by FitGarageView takes effect.
    PlaceGarageView(carType);
    camOnline.Apply();
    BeginView();
    BeginScene(false, GL_CCW);

    me_CXBM& body = carModels[carType];
    // Arrays are bound once per model; DrawModel then only binds the texture and draws.
    body.BindArrays();
    DrawModel(body, carTextures[carType].TexID, 0.0f, 0.0f, 0.0f, 330.0f);

    // The car stands still: no wheel spin.
    const CarSpec& spec = g_CarSpecs[carType];
    me_CXBM& tire = roadModels[kModelTire];
    tire.BindArrays();
    BindTexture(roadTextures[kTexTire].TexID);
    // Two tire draws, one at the front wheel offset and one at the back, along the car's length.
    const float offsets[2] = {spec.wheelFront, -spec.wheelBack};
    for (float offset : offsets) {
        glPushMatrix();
        // The same 330° turn as the body keeps the tires on its axis. Each tire is lifted by
        // wheelHeight and scaled by it in y and z, with x scaled by the width ratio.
        glRotatef(330.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, spec.wheelHeight, offset);
        glScalef(spec.wheelWidthRatio, spec.wheelHeight, spec.wheelHeight);
        tire.Draw();
        glPopMatrix();
        // A tire draw is counted only when the tire model has objects.
        if (tire.nObject > 0) {
            ++drawCalls;
        }
    }
    // Colour material was never enabled here, so only these two are switched off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void MapRenderer::PlaceCrashCamera(const CMap& map, float t) {
    // The camera backs off from 15 to 20 over the first 5 seconds and rises with it (y = 0.2R:
    // from 3 to 4) while circling at 0.3 radians a second. At t = 0 it stands 15 back from the
    // car's centre along x.
    const float R = std::min(t + 15.0f, 20.0f);
    const float a = 0.3f * t;
    Vector3& pos = camEnding.GetPos();
    pos.x = map.player.m_cx - R * cosf(a);
    pos.y = 0.2f * R;
    pos.z = map.player.m_cy + R * sinf(a);
    Vector3& target = camEnding.GetLookAt();
    target.x = map.player.m_cx;
    target.z = map.player.m_cy;
}

void MapRenderer::DrawCrashFigures(const CMap& map, float t) {
    if (map.driver.bVisible) {
        // The driver and the police officer face each other, changing pose
        // out of step.
        const RectangleC& r = map.driver.rec;
        // The driver's pose flips with the parity of ⌊1.5t⌋, every 2/3 s, and the officer's with
        // ⌊t + 0.5⌋, at t = 0.5, 1.5 and so on. At t = 1 both show their first model; at t = 1.4
        // the driver has changed and the officer has not.
        me_CXBM& driver =
            roadModels[static_cast<int32_t>(1.5f * t) % 2 != 0 ? kModelDriver : kModelDriverPose2];
        driver.BindArrays();
        DrawModel(driver, roadTextures[kTexDriver].TexID, r.center.x, 0.0f, r.center.y - 0.8f,
                  0.0f);
        me_CXBM& police =
            roadModels[static_cast<int32_t>(t + 0.5f) % 2 != 0 ? kModelPolice : kModelPolicePose2];
        police.BindArrays();
        DrawModel(police, roadTextures[kTexPolice].TexID, r.center.x, 0.0f, r.center.y + 0.8f,
                  180.0f);
    }
    if (map.professor.bVisible) {
        const RectangleC& r = map.professor.rec;
        const bool odd = static_cast<int32_t>(t + 0.5f) % 2 != 0;
        me_CXBM& first = roadModels[odd ? kModelPassenger : kModelPassengerPose2];
        me_CXBM& second = roadModels[odd ? kModelVip : kModelVipPose2];
        const uint32_t firstTex = roadTextures[kTexDriver].TexID;
        const uint32_t secondTex = roadTextures[kTexVip].TexID;
        // A tall rectangle (halfheight > halfwidth) puts the two figures 0.8 either side along x,
        // facing each other at 270° and 90°. Otherwise they stand 0.8 either side along y, at 0°
        // and 180°.
        if (r.halfheight > r.halfwidth) {
            first.BindArrays();
            DrawModel(first, firstTex, r.center.x + 0.8f, 0.0f, r.center.y, 270.0f);
            second.BindArrays();
            DrawModel(second, secondTex, r.center.x - 0.8f, 0.0f, r.center.y, 90.0f);
        } else {
            first.BindArrays();
            DrawModel(first, firstTex, r.center.x, 0.0f, r.center.y - 0.8f, 0.0f);
            second.BindArrays();
            DrawModel(second, secondTex, r.center.x, 0.0f, r.center.y + 0.8f, 180.0f);
        }
    }
    // After the last figure, so the crash scene ends with the same bound texture whether or not
    // figures were left out.
    SettleTexture();
}

void MapRenderer::DrawCrashScene(const CMap& map, float seconds) {
    PlaceCrashCamera(map, seconds);
    camEnding.Apply();
    BeginScene(true, GL_CCW);
    // widen 1 draws a window three blocks across the direction of travel instead of one.
    DrawWorld(camEnding, map, 1);
    // The figures come after the world, inside the same depth-tested scene.
    DrawCrashFigures(map, seconds);
    EndScene();
}

// The position stays where the mode change put it; the camera turns to follow.
void MapRenderer::PlaceSuccessCamera(const CMap& map) {
    Vector3& target = camSuccess.GetLookAt();
    target.x = map.player.m_cx;
    target.z = map.player.m_cy;
}

void MapRenderer::DrawSuccessScene(const CMap& map, float seconds) {
    PlaceSuccessCamera(map);
    camSuccess.Apply();
    BeginScene(true, GL_CCW);
    DrawWorld(camSuccess, map, 1);
    EndScene();
}

void MapRenderer::PlaceDrivingCamera(const CMap& map, int32_t cameraMode) {
    const SCar& car = map.player;
    // Modes 2 and 3 are chase views, R behind the car along the lagging heading a; a = 0 puts the
    // camera at (cx, cy + R). Its y is left unchanged.
    if (cameraMode == 2 || cameraMode == 3) {
        // The lagging heading makes the camera swing after the car in turns.
        Camera& cam = cams[cameraMode];
        const float a = map.poslist.GetPastAngle(0.09f) * kDegToRad;
        const float R = cam.mulFactor;
        Vector3& pos = cam.GetPos();
        pos.x = car.m_cx - R * sinf(a);
        pos.z = car.m_cy + R * cosf(a);
        Vector3& target = cam.GetLookAt();
        target.x = car.m_cx;
        target.z = car.m_cy;
    } else if (cameraMode == 4) {
        Camera& cam = cams[4];
        Vector2 d, s;
        CarAxes(car, d, s);
        // The eye sits m_eye of the way from the pivot along d and the target 7.5 × d ahead of the
        // centre, both at eye height.
        const float e = car.m_eye;
        Vector2 eye(car.m_x + e * d.x, car.m_y + e * d.y);
        Vector2 target(car.m_cx + 7.5f * d.x, car.m_cy + 7.5f * d.y);
        vec = s;
        // The driver sits to one side of the car's axis.
        const float side = g_Profile.bRightDriver ? 1.0f : -1.0f;
        eye.AddScaled(s, side * 0.12f);
        target.AddScaled(s, side * 0.08f);
        cam.GetPos().Set(eye.x, car.m_eyeheight, eye.y);
        cam.GetLookAt().Set(target.x, car.m_eyeheight, target.y);
        // The view leans against the sideways push.
        cam.GetUp().Set(-0.005f * map.vecInertia.x, 1.0f, -0.005f * map.vecInertia.y);
    }
}

void MapRenderer::DrawDrivingScene(const CMap& map, int32_t cameraMode) {
    // Only the chase views and the cockpit have placed cameras.
    if (cameraMode < 2 || cameraMode > 4) {
        return;
    }
    PlaceDrivingCamera(map, cameraMode);
    Camera& cam = cams[cameraMode];
    cam.Apply();
    BeginScene(true, GL_CCW);
    DrawWorld(cam, map, 0);
    EndScene();
}

void MapRenderer::PlaceMirrorCameras(const CMap& map, bool back, bool left, bool right) {
    const SCar& car = map.player;
    Vector2 d, s;
    CarAxes(car, d, s);
    // vec is taken only when a side mirror is placed.
    if (left || right) {
        vec = s;
    }
    // Side mirrors sit 0.2 below eye height, 0.5 d ahead of the centre and one s to each side.
    // Each looks back to 0.5 d behind the pivot and 1.4 s out, so it sees past its own flank.
    const float sideHeight = car.m_eyeheight - 0.2f;
    if (left) {
        camLeft.GetPos().Set(car.m_cx + 0.5f * d.x - s.x, sideHeight, car.m_cy + 0.5f * d.y - s.y);
        camLeft.GetLookAt().Set(car.m_x - 0.5f * d.x - 1.4f * s.x, sideHeight,
                                car.m_y - 0.5f * d.y - 1.4f * s.y);
    }
    if (right) {
        camRight.GetPos().Set(car.m_cx + 0.5f * d.x + s.x, sideHeight, car.m_cy + 0.5f * d.y + s.y);
        camRight.GetLookAt().Set(car.m_x - 0.5f * d.x + 1.4f * s.x, sideHeight,
                                 car.m_y - 0.5f * d.y + 1.4f * s.y);
    }
    if (back) {
        // The back view looks from 1.5 d ahead of the centre to 1.5 d behind the pivot, at eye
        // height.
        camBack.GetPos().Set(car.m_cx + 1.5f * d.x, car.m_eyeheight, car.m_cy + 1.5f * d.y);
        camBack.GetLookAt().Set(car.m_x - 1.5f * d.x, car.m_eyeheight, car.m_y - 1.5f * d.y);
    }
}

void MapRenderer::DrawMirrors(const CMap& map, bool back, bool left, bool right) {
    PlaceMirrorCameras(map, back, left, right);
    // The mirrors draw over the scene already on screen.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Mirrored projections turn the winding round.
    BeginScene(false, GL_CW);
    // Drawn left, right, then back; a mirror switched off leaves a null and is skipped.
    Camera* const passes[3] = {left ? &camLeft : nullptr, right ? &camRight : nullptr,
                               back ? &camBack : nullptr};
    for (Camera* cam : passes) {
        if (cam != nullptr) {
            cam->Apply();
            DrawWorld(*cam, map, 0);
        }
    }
    EndScene();
}
