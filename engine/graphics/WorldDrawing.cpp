/*
 * Draws one frame of the driving world through MapRenderer: the 140 m junction cells in a window
 * around the player's cell, chosen by heading, then the objects, cars and wheels the map holds.
 * DrawWorld binds each model's arrays once and places its instances with DrawModel. With
 * cullHidden set, DrawModel skips instances whose bounding sphere lies outside the view volume and
 * skips binds of the texture already bound. askedTexture tracks the texture GL would hold had
 * everything been drawn, and SettleTexture binds it at the end, so culling changes no GL state
 * left for later code. BeginView reads the GL matrices, so the camera must be loaded before
 * DrawWorld.
 */
#include <GLES/gl.h>

#include "engine/graphics/MapRenderer.h"
#include "engine/world/CMap.h"
#include "engine/world/PlayerProfile.h"

namespace {

// Two posts on each arm of a junction, 15 m out and 7.5 m to either side,
// facing opposite ways.
struct PostPlacement {
    float dx, dz, angle;
};
// These are offsets from a junction centre at (140 i, 140 j). For example, the first post of
// junction (1, 0) stands at (147.5, -15), turned 0 degrees.
constexpr PostPlacement kPosts[8] = {
    {7.5f, -15.0f, 0.0f},   {-7.5f, -15.0f, 180.0f}, {-15.0f, -7.5f, 90.0f}, {-15.0f, 7.5f, 270.0f},
    {-7.5f, 15.0f, 180.0f}, {7.5f, 15.0f, 360.0f},   {15.0f, 7.5f, 270.0f},  {15.0f, -7.5f, 450.0f},
};

// Car slots hold values from the world and, for the opponent, from the peer;
// a value outside the table draws nothing rather than reading past it.
bool IsCarSlot(int32_t slot) {
    // This guards every index into carModels, carTextures and brakeModels in this file.
    return slot >= 0 && slot < kCarModelSlots;
}

}  // namespace

// When g_cx and g_cy, or g_dx and g_dy, are both under 30, the player's car angle is used.
// Otherwise the heading is the road direction's angle index times 90 degrees.
float WorldWindowHeading(const CMap& map) {
    const bool nearLast = map.g_cx < 30.0f && map.g_cy < 30.0f;
    const bool nearNext = map.g_dx < 30.0f && map.g_dy < 30.0f;
    if (nearLast || nearNext) {
        return map.player.m_CarAngle;
    }
    return static_cast<float>(map.currDir.GetAngleIndex() * 90);
}

// Headings within 45 degrees of 0, 180 or 360 widen the window along i and keep j to the cell and
// its neighbours; other headings do the reverse. Example: h = 10, cell (3, 4), widen 2 gives i
// 1..5 and j 3..5, while h = 90 gives i 2..4 and j 2..6. Exactly 45 is not along z, and exactly
// 135 is.
BlockWindow SelectBlockWindow(float h, int32_t cellX, int32_t cellY, int32_t widen) {
    const bool alongZ = h < 45.0f || (h >= 135.0f && h < 225.0f) || h > 315.0f;
    if (alongZ) {
        return {cellX - widen, cellX + widen, cellY - 1, cellY + 1};
    }
    return {cellX - 1, cellX + 1, cellY - widen, cellY + widen};
}

// This is true for the first third of each whole second of travel time. t = 0.2 gives 0 % 3 = 0, t
// = 0.5 gives 1, and t = 1.1 gives 3 % 3 = 0 again.
bool PostsShowOffTexture(float travelTime) {
    return static_cast<int32_t>(3.0f * travelTime) % 3 == 0;
}

// Must come before any draw of the frame, because the culling planes come from the GL matrices
// loaded now. Clearing textureKnown makes the first BindTexture of the frame always call
// glBindTexture.
void MapRenderer::BeginView() {
    if (cullHidden) {
        viewVolume.LoadFromGl();
    } else {
        viewVolume.Clear();
    }
    textureKnown = false;
}

// Records the texture the next draw wants. glBindTexture is skipped only when culling is on and
// that texture is known to be bound; with culling off, every call binds.
void MapRenderer::BindTexture(uint32_t texture) {
    askedTexture = texture;
    if (cullHidden && textureKnown && boundTexture == texture) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
    textureKnown = true;
}

// Brings GL's binding in line with the last texture asked for, which a culled draw records without
// binding. With culling off, every request was already bound.
void MapRenderer::SettleTexture() {
    if (cullHidden && (!textureKnown || boundTexture != askedTexture)) {
        glBindTexture(GL_TEXTURE_2D, askedTexture);
        boundTexture = askedTexture;
        textureKnown = true;
    }
}

bool MapRenderer::MayShow(const me_CXBM& model, const ModelPlacement& at) const {
    return !cullHidden || viewVolume.MayShow(model.bounds, at);
}

void MapRenderer::DrawModel(me_CXBM& model, uint32_t texture, float x, float y, float z,
                            float angle) {
    // The tested placement mirrors the glTranslatef and glRotatef below, so the sphere sits where
    // the model would be drawn.
    if (!MayShow(model, ModelPlacement::At(x, y, z).Rotate(angle, 0.0f, 1.0f, 0.0f))) {
        // A culled draw still records its texture, so SettleTexture can leave the binding that a
        // full draw would have left.
        askedTexture = texture;
        return;
    }
    BindTexture(texture);
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    model.Draw();
    glPopMatrix();
    // Models without objects draw nothing and are not counted.
    if (model.nObject > 0) {
        ++drawCalls;
    }
}

void MapRenderer::DrawCarBody(int32_t type, int32_t tex, float x, float z, float heading) {
    // Nothing is drawn unless both the model slot and the texture slot are in range. The arrays
    // are bound on every call, because cars of different types follow one another.
    if (!IsCarSlot(type) || !IsCarSlot(tex)) {
        return;
    }
    carModels[type].BindArrays();
    // The body turns about y by 180 minus the heading, so a heading of 30 turns it 150 degrees.
    DrawModel(carModels[type], carTextures[tex].TexID, x, 0.0f, z, 180.0f - heading);
}

// The tire model and texture are bound by the caller.
void MapRenderer::DrawAxles(float x, float z, float heading, float wheelHeight, float wheelFront,
                            float wheelBack, float widthRatio, float spin) {
    me_CXBM& tire = roadModels[kModelTire];
    // The front axle sits wheelFront forward along the car's own z, and the back axle sits
    // wheelBack behind it.
    const float offsets[2] = {wheelFront, -wheelBack};
    for (float offset : offsets) {
        // The placement repeats the GL calls below in the same order, scale included, so the
        // tested sphere is the drawn tire. spin turns the tire about its own x axis.
        if (!MayShow(tire, ModelPlacement::At(x, wheelHeight, z)
                               .Rotate(180.0f - heading, 0.0f, 1.0f, 0.0f)
                               .Translate(0.0f, 0.0f, offset)
                               .Rotate(spin, 1.0f, 0.0f, 0.0f)
                               .Scale(widthRatio, wheelHeight, wheelHeight))) {
            continue;
        }
        glPushMatrix();
        glTranslatef(x, wheelHeight, z);
        glRotatef(180.0f - heading, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 0.0f, offset);
        glRotatef(spin, 1.0f, 0.0f, 0.0f);
        glScalef(widthRatio, wheelHeight, wheelHeight);
        tire.Draw();
        glPopMatrix();
        if (tire.nObject > 0) {
            ++drawCalls;
        }
    }
}

void MapRenderer::DrawWorld(const Camera& camera, const CMap& map, int32_t widen) {
    const SCar& player = map.player;
    const BlockWindow w =
        SelectBlockWindow(WorldWindowHeading(map), player.g_iCX, player.g_iCY, widen);
    const bool rightDriver = g_Profile.bRightDriver;
    BeginView();

    // The sky follows the camera over the ground.
    glDisable(GL_BLEND);
    me_CXBM& sky = roadModels[kModelSky];
    sky.BindArrays();
    // The sky is centred under the camera's x and z, at ground height 0.
    DrawModel(sky, roadTextures[kTexSky].TexID, camera.pos.x, 0.0f, camera.pos.z, 0.0f);

    // All posts share one texture per frame, switching between off and on as PostsShowOffTexture
    // gives.
    const uint32_t postTex = PostsShowOffTexture(map.g_fTravelTime)
                                 ? roadTextures[kTexTrafficOff].TexID
                                 : roadTextures[kTexTrafficOn].TexID;
    // Right-hand drivers get the other post model, turned a further 180 degrees.
    me_CXBM& post = roadModels[rightDriver ? kModelTrafficPostRight : kModelTrafficPostLeft];
    const float postTurn = rightDriver ? 180.0f : 0.0f;
    post.BindArrays();
    for (const PostPlacement& p : kPosts) {
        for (int32_t i = w.i0; i <= w.i1; ++i) {
            for (int32_t j = w.j0; j <= w.j1; ++j) {
                // Each of the eight posts is drawn at every junction in the window, so a 5 x 3
                // window gives 120 post draws.
                DrawModel(post, postTex, 140.0f * i + p.dx, 0.0f, 140.0f * j + p.dz,
                          p.angle + postTurn);
            }
        }
    }

    // Blending stays off for the sky and posts and is on from the road onward.
    glEnable(GL_BLEND);
    me_CXBM& road = roadModels[kModelRoad];
    road.BindArrays();
    for (int32_t i = w.i0; i <= w.i1; ++i) {
        for (int32_t j = w.j0; j <= w.j1; ++j) {
            DrawModel(road, roadTextures[kTexRoad].TexID, 140.0f * i, 0.0f, 140.0f * j, 0.0f);
        }
    }

    me_CXBM& block = roadModels[kModelBlock];
    block.BindArrays();
    // Blocks are drawn in two passes: even cells (i + j even) with one texture and odd cells with
    // the other. This binds each texture once per pass instead of alternating cell by cell; for
    // example, cell (2, 3) is odd and is drawn in pass 1.
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t tex = roadTextures[pass == 0 ? kTexBlockEven : kTexBlockOdd].TexID;
        for (int32_t i = w.i0; i <= w.i1; ++i) {
            for (int32_t j = w.j0; j <= w.j1; ++j) {
                if (((i + j) & 1) == pass) {
                    DrawModel(block, tex, 140.0f * i, 0.0f, 140.0f * j, 0.0f);
                }
            }
        }
    }

    if (map.parking.bVisible) {
        const RectangleC& r = map.parking.rec;
        // The parking model changes while the player is inside the lot. Like the checkpoint, it
        // turns 90 degrees when its half-width exceeds its half-height.
        me_CXBM& zone = roadModels[map.g_bInParkingLot ? kModelParkingOn : kModelParkingOff];
        zone.BindArrays();
        DrawModel(zone, roadTextures[kTexParking].TexID, r.center.x, 0.0f, r.center.y,
                  r.halfheight < r.halfwidth ? 90.0f : 0.0f);
    }

    if (map.checkpoint.bVisible) {
        const RectangleC& r = map.checkpoint.rec;
        me_CXBM& check = roadModels[kModelCheck];
        check.BindArrays();
        DrawModel(check, roadTextures[kTexCheck].TexID, r.center.x, 0.0f, r.center.y,
                  r.halfheight < r.halfwidth ? 90.0f : 0.0f);
    }

    // A barricade is two halves 10 m apart along its long side.
    me_CXBM& barricade = roadModels[kModelBarricade];
    barricade.BindArrays();
    const uint32_t barricadeTex = roadTextures[kTexBarricade].TexID;
    for (const GObject& b : map.barricades) {
        if (!b.bVisible) {
            continue;
        }
        const RectangleC& r = b.rec;
        // A wide barricade splits along x, and a tall one along the map's y, which is drawn as
        // world z. For example, a wide one centred at (100, 40) gives halves at x 95 and 105.
        if (r.halfheight < r.halfwidth) {
            DrawModel(barricade, barricadeTex, r.center.x - 5.0f, 0.0f, r.center.y, 90.0f);
            DrawModel(barricade, barricadeTex, r.center.x + 5.0f, 0.0f, r.center.y, 90.0f);
        } else {
            DrawModel(barricade, barricadeTex, r.center.x, 0.0f, r.center.y - 5.0f, 0.0f);
            DrawModel(barricade, barricadeTex, r.center.x, 0.0f, r.center.y + 5.0f, 0.0f);
        }
    }

    // Marks not written since the last clearing lie at the origin, far out of
    // every camera's range.
    me_CXBM& skid = roadModels[kModelSkidMark];
    skid.BindArrays();
    for (const DriftInfo& d : map.driftlist.driftinfos) {
        DrawModel(skid, roadTextures[kTexSkidMark].TexID, d.fX, 0.0f, d.fY, d.fAngle);
    }

    for (const Car& car : map.cars) {
        if (car.bVisible) {
            DrawCarBody(car.iType, car.iTex, car.rec.center.x, car.rec.center.y,
                        static_cast<float>(car.angle));
        }
    }

    // The player's slots are range-checked in DrawCarBody like any other car's.
    DrawCarBody(player.m_type, player.m_iTex, player.m_cx, player.m_cy, player.m_CarAngle);

    const uint32_t lightTex = roadTextures[kTexBrakeLight].TexID;
    // Brake lights come after every body. Each light's arrays are bound per car, as its model
    // depends on the car type.
    if (player.bBrake && IsCarSlot(player.m_type)) {
        me_CXBM& light = brakeModels[player.m_type];
        light.BindArrays();
        DrawModel(light, lightTex, player.m_cx, 0.0f, player.m_cy, 180.0f - player.m_CarAngle);
    }
    for (const Car& car : map.cars) {
        if (car.bVisible && car.bBrake && IsCarSlot(car.iType)) {
            me_CXBM& light = brakeModels[car.iType];
            light.BindArrays();
            DrawModel(light, lightTex, car.rec.center.x, 0.0f, car.rec.center.y,
                      180.0f - static_cast<float>(car.angle));
        }
    }

    // No steering angle on the front axle.
    roadModels[kModelTire].BindArrays();
    // The tire arrays and texture are bound once for every axle drawn below, because DrawAxles
    // binds neither.
    BindTexture(roadTextures[kTexTire].TexID);
    DrawAxles(player.m_cx, player.m_cy, player.m_CarAngle, player.fWheelHeight, player.fWheelFront,
              player.fWheelBack, player.fWheelWidthRatio, player.fAngluarDistance);
    for (const Car& car : map.cars) {
        if (car.bVisible) {
            DrawAxles(car.rec.center.x, car.rec.center.y, static_cast<float>(car.angle),
                      car.fWheelHeight, car.fWheelFront, car.fWheelBack, car.fWheelWidthRatio,
                      car.fAngluarDistance);
        }
    }

    // The fences show the road's dividers.
    me_CXBM& fence = roadModels[kModelFence];
    fence.BindArrays();
    for (int32_t i = w.i0; i <= w.i1; ++i) {
        for (int32_t j = w.j0; j <= w.j1; ++j) {
            // The fences use the even-block texture.
            DrawModel(fence, roadTextures[kTexBlockEven].TexID, 140.0f * i, 0.0f, 140.0f * j, 0.0f);
        }
    }

    // The online opponent as a quarter-strength ghost, without brake lights.
    if (map.g_bOnlineMode) {
        const SCar& o = map.opponent;
        // The quarter colour tints the ghost's body and wheels. It is reset to white afterwards
        // whether or not the slot was in range.
        glColor4f(0.25f, 0.25f, 0.25f, 0.25f);
        if (IsCarSlot(o.m_type)) {
            // The opponent's type also picks its texture slot.
            DrawCarBody(o.m_type, o.m_type, o.m_cx, o.m_cy, o.m_CarAngle);
            roadModels[kModelTire].BindArrays();
            BindTexture(roadTextures[kTexTire].TexID);
            DrawAxles(o.m_cx, o.m_cy, o.m_CarAngle, o.fWheelHeight, o.fWheelFront, o.fWheelBack,
                      o.fWheelWidthRatio, o.fAngluarDistance);
        }
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Leaves the last requested texture bound even when culling skipped the draws that asked for
    // it.
    SettleTexture();
}
