#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewVolume.h"
#include "engine/graphics/XbmModel.h"
#include "engine/world/Geometry.h"

struct CMap;

constexpr int kCarModelSlots = 30;
constexpr int kRoadModelSlots = 20;
constexpr int kRoadTextureSlots = 15;
constexpr int kCameraModeSlots = 5;

// Slots of `roadModels`.
enum RoadModel : int32_t {
    kModelRoad = 0,
    kModelBarricade,
    kModelCheck,
    kModelSky,
    kModelTrafficPostLeft,   // "road_traffic_off.xbm": traffic keeps right
    kModelTrafficPostRight,  // "road_traffic_on.xbm": traffic keeps left
    kModelSkidMark,
    kModelTire,
    kModelDriver,
    kModelDriverPose2,
    kModelPolice,
    kModelPolicePose2,
    kModelParkingOff,
    kModelParkingOn,
    kModelPassenger,
    kModelPassengerPose2,
    kModelVip,
    kModelVipPose2,
    kModelBlock,
    kModelFence,
};

// Slots of `roadTextures`.
enum RoadTexture : int32_t {
    kTexRoad = 0,
    kTexBarricade,
    kTexCheck,
    kTexSky,
    kTexTrafficOff,
    kTexTrafficOn,
    kTexSkidMark,
    kTexTire,
    kTexDriver,
    kTexBrakeLight,
    kTexPolice,
    kTexVip,
    kTexParking,
    kTexBlockEven,
    kTexBlockOdd,
};

extern const char* const kRoadModelFiles[kRoadModelSlots];
extern const char* const kRoadTextureFiles[kRoadTextureSlots];

// File name of car slot `slot` with the given prefix and extension: two-digit
// numbers for the player's cars ("car07.xbm"), the two traffic-only models
// after them with their own prefix ("AI_car01.xbm").
void CarFileName(char* out, size_t size, int slot, const char* prefix, const char* aiPrefix,
                 const char* ext);

// The cells drawn around the car: i0..i1 by j0..j1, bounds included.
struct BlockWindow {
    int32_t i0, i1, j0, j1;
};

// Heading that decides which way the block window runs: the car's own near a
// junction (so a turning car sees the new road early), the road's otherwise.
float WorldWindowHeading(const CMap& map);
// Three blocks along the direction of travel, 2 × widen + 1 across it.
BlockWindow SelectBlockWindow(float heading, int32_t cellX, int32_t cellY, int32_t widen);
// The traffic-light posts blink: the first third of every second of travel
// shows the off texture.
bool PostsShowOffTexture(float travelTime);

// The 3D scene renderer: every model and texture of the world scenes and the
// cameras they are seen through.
struct MapRenderer {
    me_CXBM carModels[kCarModelSlots];
    me_CXBM brakeModels[kCarModelSlots];
    me_CXBM roadModels[kRoadModelSlots];
    me_STexture carTextures[kCarModelSlots];
    me_STexture roadTextures[kRoadTextureSlots];
    int32_t scrWidth;
    int32_t scrHeight;
    Camera camCarSel;
    Camera camCargo;
    Camera camOnline;
    Camera camEnding;
    Camera camSuccess;
    // Driving views by camera mode; only 2, 3 and 4 are used.
    Camera cams[kCameraModeSlots];
    Camera camLeft;
    Camera camRight;
    Camera camBack;
    // Lowest and highest row of each model's garage picture, as shares of
    // the camera's own viewport height, and the rows it must keep within
    // (FitGarageView); none until measured.
    float garageRows[kCarModelSlots][2];
    float garageBottom;
    float garageTop;
    // The car's sideways axis, recomputed before each use.
    Vector2 vec;
    // Model draws issued since the caller last cleared it (for profiling).
    int32_t drawCalls;
    // Leaves out every model instance that lies wholly outside the view being
    // drawn, and texture binds that would bind the texture already bound; the
    // picture and the GL state after each scene stay the same. Off draws every
    // instance with its own bind, to compare pictures and timings.
    bool cullHidden;

    MapRenderer();
    ~MapRenderer();
    MapRenderer(const MapRenderer&) = delete;
    MapRenderer& operator=(const MapRenderer&) = delete;

    // Sets every camera for a framebuffer of width × height pixels and loads
    // the models and textures. Needs the GL context current.
    void Init(int32_t width, int32_t height);

    // The world of the round through `camera`, already applied.
    void DrawWorld(const Camera& camera, const CMap& map, int32_t widen);

    void DrawCarSelect(const CMap& map, float angle);
    void DrawGarageCar(int32_t carType);
    // The rows of the screen the garage leaves its car, `bottom` to `top` in
    // pixels up from the bottom edge. A car whose picture lies within them is
    // drawn through the camera's own viewport, any other through the same
    // view shrunk about the car's feet until it fits. Measures every model's
    // picture: needs the models loaded (Init) and the GL context current.
    void FitGarageView(float bottom, float top);
    void DrawCrashScene(const CMap& map, float seconds);
    void DrawSuccessScene(const CMap& map, float seconds);
    void DrawDrivingScene(const CMap& map, int32_t cameraMode);
    void DrawMirrors(const CMap& map, bool back, bool left, bool right);

    // Camera placement of the scenes above, without drawing.
    void PlaceCarSelectCamera(const CMap& map, float angle);
    void PlaceCrashCamera(const CMap& map, float seconds);
    void PlaceSuccessCamera(const CMap& map);
    void PlaceDrivingCamera(const CMap& map, int32_t cameraMode);
    void PlaceMirrorCameras(const CMap& map, bool back, bool left, bool right);

private:
    // Sets camOnline's viewport for the car shown (FitGarageView).
    void PlaceGarageView(int32_t carType);

    // The view volume of the camera just applied, and what the scene has
    // bound since: nothing outside the renderer binds a texture in between.
    void BeginView();
    void BindTexture(uint32_t texture);
    // Binds the texture that the scene's last draw, drawn or left out, asked
    // for, so that the GL state afterwards is the same with or without culling.
    void SettleTexture();
    bool MayShow(const me_CXBM& model, const ModelPlacement& at) const;

    ViewVolume viewVolume;
    uint32_t boundTexture;
    uint32_t askedTexture;
    bool textureKnown;

    // Binds `texture` and draws the model's object 0 with the arrays already
    // bound, placed at (x, y, z) and turned by `angle` degrees about y.
    void DrawModel(me_CXBM& model, uint32_t texture, float x, float y, float z, float angle);
    void DrawCarBody(int32_t type, int32_t tex, float x, float z, float heading);
    void DrawAxles(float x, float z, float heading, float wheelHeight, float wheelFront,
                   float wheelBack, float widthRatio, float spin);
    void DrawCrashFigures(const CMap& map, float seconds);
};
