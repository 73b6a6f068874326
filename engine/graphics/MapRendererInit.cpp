/*
 * Holds the file tables of the renderer's road models and textures, builds the car file names and
 * sets up a MapRenderer. The constructor leaves every texture empty. Init runs once the GL context
 * is current: it places each camera for the screen size, then loads the car models, brake-light
 * models, road models, road textures and car textures, in that order. StartupImages lists the same
 * texture names, so both must stay in step with these tables.
 */
#include <cstdio>

#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/TextureCache.h"

// Indexed by RoadModel: entry i is loaded into roadModels[i], so reordering this table means
// reordering the enum as well.
const char* const kRoadModelFiles[kRoadModelSlots] = {
    "road_road.xbm",
    "road_barricade.xbm",
    "check.xbm",
    "sky.xbm",
    "road_traffic_off.xbm",
    "road_traffic_on.xbm",
    "tiretrack.xbm",
    "tire.xbm",
    "driver.xbm",
    "drivers.xbm",
    "police.xbm",
    "polices.xbm",
    "parking_off.xbm",
    "parking_on.xbm",
    "driver2.xbm",
    "driver2s.xbm",
    "vip.xbm",
    "vips.xbm",
    "road_block.xbm",
    "road_fence.xbm",
};

// Indexed by RoadTexture in the same way; StartupImages also lists these names for decoding ahead
// of time.
const char* const kRoadTextureFiles[kRoadTextureSlots] = {
    "road_road.jpg",        "road_barricade.png",  "check.jpg",        "sky.jpg",
    "road_traffic_off.png", "road_traffic_on.png", "tiretrack.png",    "tire.png",
    "driver.jpg",           "light.png",           "police.jpg",       "vip.jpg",
    "parking_box.png",      "road_block_1.png",    "road_block_2.png",
};

void CarFileName(char* out, size_t size, int slot, const char* prefix, const char* aiPrefix,
                 const char* ext) {
    // Slots 0 to 27 keep their own number: slot 7 with prefix "car" and extension "xbm" gives
    // "car07.xbm".
    if (slot < 28) {
        snprintf(out, size, "%s%02d.%s", prefix, slot, ext);
    } else {
        // Slots 28 and 29 restart at 1 under the traffic prefix: slot 28 gives "AI_car01" and slot
        // 29 gives "AI_car02".
        snprintf(out, size, "%s%02d.%s", aiPrefix, slot - 27, ext);
    }
}

MapRenderer::MapRenderer()
    : scrWidth(0),
      scrHeight(0),
      garageRows{},
      garageBottom(0.0f),
      garageTop(0.0f),
      vec(0.0f, 0.0f),
      drawCalls(0),
      cullHidden(true),
      boundTexture(0),
      askedTexture(0),
      textureKnown(false) {
    // Every texture starts as TexID 0, no texture, until Init loads it.
    for (me_STexture& t : carTextures) {
        t.TexID = 0;
        t.m_bReady = false;
    }
    for (me_STexture& t : roadTextures) {
        t.TexID = 0;
        t.m_bReady = false;
    }
}

// The textures stay in the texture cache for the life of the process.
MapRenderer::~MapRenderer() = default;

void MapRenderer::Init(int32_t W, int32_t H) {
    scrWidth = W;
    scrHeight = H;
    // Aspect ratio of the full framebuffer, shared by the full-screen cameras; H must be above
    // zero.
    const float A = static_cast<float>(W) / static_cast<float>(H);

    cams[0].Set(0, 0, W, H, 1.0f, A, 37900.0f, 40000.0f, 0.0f, -150.0f, 0.0f);
    cams[1].Set(0, 0, W, H, 25.0f, A, 50.0f, 400.0f, 33.0f, 1.0f, 100.0f);
    cams[2].Set(0, 0, W, H, 20.0f, A, 20.0f, 330.0f, 12.0f, 1.0f, 40.0f);
    cams[3].Set(0, 0, W, H, 20.0f, A, 6.0f, 330.0f, 5.0f, 1.0f, 19.5f);
    // Cockpit view. On a screen no more than twice as wide as high (1024 × 768: 512 <= 768), it
    // gets a band 5W/8 high with aspect 1.6, which is W ÷ 5W/8. On a wider screen it takes the
    // full height and the screen's aspect.
    if (W / 2 <= H) {
        cams[4].Set(0, W / 8, W, 5 * W / 8, 45.0f, 1.6f, 0.8f, 220.0f, 0.0f, -6.0f, 0.0f);
    } else {
        cams[4].Set(0, W / 8, W, H, 45.0f, A, 0.8f, 210.0f, 0.0f, -6.0f, 0.0f);
    }
    camEnding.Set(0, 0, W, H, 20.0f, A, 5.0f, 330.0f, 8.0f, 1.0f, 30.0f);
    camSuccess.Set(0, 0, W, H, 25.0f, A, 1.0f, 330.0f, 4.0f, 1.0f, 30.0f);
    // Negative aspect ratios mirror the image left to right.
    camBack.Set(11 * W / 32, H - 3 * W / 32, 5 * W / 16, W / 8, 15.0f, -2.5f, 4.0f, 300.0f, 0.0f,
                -6.0f, 0.0f);
    // Taking the first four arguments as the viewport, the back mirror spans 11W/32 to 21W/32,
    // centred. The left mirror spans 7W/32 to 10W/32 and the right one 22W/32 to 25W/32, mirror
    // images of each other about the middle.
    camLeft.Set(7 * W / 32, H - 3 * W / 32, 3 * W / 32, W / 16, 30.0f, -1.5f, 0.6f, 300.0f, 0.0f,
                -6.0f, 0.0f);
    camRight.Set(22 * W / 32, H - 3 * W / 32, 3 * W / 32, W / 16, 30.0f, -1.5f, 0.6f, 300.0f, 0.0f,
                 -6.0f, 0.0f);
    camCarSel.Set(0, 0, W, H, 36.0f, A, 2.0f, 300.0f, 3.0f, 0.5f, 10.0f);
    camCargo.Set(W / 2, H / 2 - 5 * W / 64, W / 2, 5 * W / 16, 15.0f, 1.6f, 8.0f, 25.0f, 8.0f, 0.8f,
                 0.0f);
    camOnline.Set(0, 0, W, 5 * W / 8, 13.0f, 1.6f, 4.0f, 25.0f, 8.0f, 0.8f, 0.0f);

    // Both garage cameras look at the origin, where DrawGarageCar stands the car.
    camCargo.GetPos().Set(0.0f, 3.0f, 18.0f);
    camCargo.GetLookAt().Set(0.0f, 0.8f, 0.0f);
    camOnline.GetPos().Set(0.0f, 5.0f, 22.0f);
    camOnline.GetLookAt().Set(0.0f, 1.5f, 0.0f);

    // A file that is missing or malformed leaves its slot empty (the loaders
    // say why); the next slot is loaded all the same.
    char name[32];
    // The longest name built here, "light_AI02.xbm", fits the 32-byte buffer with room to spare.
    for (int i = 0; i < kCarModelSlots; ++i) {
        CarFileName(name, sizeof name, i, "car", "AI_car", "xbm");
        carModels[i].Load(name);
    }
    for (int i = 0; i < kCarModelSlots; ++i) {
        CarFileName(name, sizeof name, i, "light", "light_AI", "xbm");
        brakeModels[i].Load(name);
    }
    for (int i = 0; i < kRoadModelSlots; ++i) {
        roadModels[i].Load(kRoadModelFiles[i]);
    }
    for (int i = 0; i < kRoadTextureSlots; ++i) {
        roadTextures[i] = LoadTexture(kRoadTextureFiles[i]);
    }
    for (int i = 0; i < kCarModelSlots; ++i) {
        CarFileName(name, sizeof name, i, "car", "AI_car", "png");
        carTextures[i] = LoadTexture(name);
    }
}
