#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/models/Mesh.h"

namespace gen {

// Size and wheel geometry of one of the 30 car models, in metres.
struct CarSize {
    float halfLength, halfWidth, eye, eyeHeight, pitch, wheelFront, wheelBack, wheelHeight,
        wheelWidthRatio;
};
extern const CarSize kCarSizes[30];

// Where the driver's eye sits along the car (z, metres from the centre).
inline float EyeZ(const CarSize& s) {
    return -s.pitch * (1.0f - s.eye);
}

// The tire model: a wheel pair of one axle, radius 1, scaled per car.
constexpr float kTireCentreX = 0.62f;
constexpr float kTireHalfWidth = 0.1f;

enum class CarKind {
    Micro,
    Hatch,
    Sedan,
    Coupe,
    Sports,
    Wagon,
    Suv,
    Offroad,
    Pickup,
    Van,
    Bus,
    Truck
};

// One cross-section of a car body from front to back.
struct CarStation {
    float z, top;
    float w = 1;  // share of the full half width (corners are cut in)
};

// The shape that both the body mesh and the skin painter work from.
struct CarShape {
    CarSize size;
    CarKind kind;
    float W = 0;     // half width of the body sides
    float sill = 0;  // half width of the band below the wings, where the wheels show
    float sillTop = 0;
    float bottom = 0;  // underside above the road
    float belt = 0;    // where the side windows start
    float roof = 0;    // highest point
    float tumble = 0;  // how much narrower the roof is than the body
    std::vector<CarStation> stations;
    float lampY = 0, lampX = 0;  // tail lamps, centre height and side offset
    Color paint, trim;
    bool stripe = false;
    std::string label;  // lettering on a van or truck side

    float TopHalfWidth(float top) const;
    float BeltAt(float top) const { return top < belt ? top : belt; }
    float TopAt(float z) const;  // body top at z (linear between stations)
};

CarShape MakeCarShape(int model);
// The station where the bonnet meets the windscreen.
CarStation WindscreenFoot(const CarShape& s);
// Body model and brake-light overlay of a car.
Mesh CarBodyMesh(const CarShape& s, const std::string& name, const std::string& texture);
Mesh BrakeLightMesh(const CarShape& s, const std::string& name);
Image PaintCarSkin(const CarShape& s);

// Tire model (two wheels on one axle) and its texture; the brake-light glow.
Mesh TireMesh();
Image PaintTire();
Image PaintBrakeLight();

}  // namespace gen
