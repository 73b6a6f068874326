/*
 * Builds the global model table from a compile-time row list. Init copies each row into the
 * CarSpec of the same index, moves the six ability columns into abilities in Ability order, and
 * sets texture to the row index. Row order therefore fixes each model's number for traffic and
 * texture lookup. RepairCost turns damage into coins from a model's repair base. Init must run
 * before g_CarSpecs is read, because as a static global every spec is zero-filled until then.
 */
#include "engine/world/CarSpecs.h"

#include <cstring>

// Indexed by model number through operator[]; the operator does no range check.
CarSpecTable g_CarSpecs;

namespace {

// One line of kRows. The initialisers below fill these fields by position, so reordering fields
// here shifts every column of the table.
struct CarRow {
    const char* name;
    int32_t price, repair, engine, brake, tire, fuel, comfort, durability;
    float halfLength, halfWidth, eye, eyeHeight, wheelFactor, pitch;
    float wheelFront, wheelBack, wheelHeight, wheelWidthRatio;
};

// clang-format off
const CarRow kRows[kCarModelCount] = {
    // name     price repair  En Br Ti Fu Co Du  halfL  halfW  eye   eyeH  wheelF pitch wFront wBack  wHeight wWidth
    {"PUP",        0,  100,  10,10,10,40,10,20, 1.62f, 0.7f,  0.95f,1.18f,19.2f, 0.8f, 1.11f, 1.25f, 0.248f, 1.0f},
    {"VEGA",   -2000,  200,  30,20,30,20,40,30, 2.38f, 0.83f, 1.1f, 1.3f, 18.0f, 1.0f, 1.391f,1.547f,0.275f, 1.15f},
    {"ROVER",  -2000,  160,  20,30,20,30,30,40, 2.24f, 0.85f, 1.15f,1.6f, 18.2f, 1.0f, 1.58f, 1.354f,0.33f,  1.19f},
    {"DART",   -5000,  240,  40,40,40,10,20,10, 2.15f, 0.86f, 1.05f,1.3f, 18.6f, 0.9f, 1.352f,1.472f,0.317f, 1.2f},
    {"MINO",   -5000,  160,  15,15,15,45,15,25, 1.66f, 0.72f, 1.05f,1.31f,19.2f, 0.8f, 1.253f,1.216f,0.253f, 0.96f},
    {"SEDAN",  -9000,  260,  35,25,35,25,45,35, 2.42f, 0.85f, 1.3f, 1.4f, 18.0f, 1.0f, 1.599f,1.571f,0.326f, 1.19f},
    {"TERRA",  -9000,  220,  25,35,25,35,35,45, 2.13f, 0.88f, 1.15f,1.52f,18.0f, 1.0f, 1.347f,1.556f,0.322f, 1.23f},
    {"BOLT",     100,  300,  45,45,45,15,25,15, 1.93f, 0.84f, 1.0f, 1.22f,18.6f, 0.9f, 1.284f,1.382f,0.286f, 1.15f},
    {"CUBE",     100,  220,  20,20,20,50,20,30, 1.76f, 0.79f, 1.2f, 1.34f,19.2f, 0.8f, 1.108f,1.371f,0.297f, 1.1f},
    {"LUXE",     200,  320,  40,30,40,30,50,40, 2.51f, 0.89f, 1.3f, 1.55f,17.8f, 1.1f, 1.792f,1.626f,0.352f, 1.28f},
    {"RANGER",   200,  280,  30,40,30,40,40,50, 2.34f, 0.88f, 1.15f,1.6f, 18.6f, 0.9f, 1.66f, 1.155f,0.325f, 1.24f},
    {"VIPER",    300,  360,  50,50,50,20,30,20, 2.16f, 0.9f,  1.0f, 1.35f,18.6f, 0.9f, 1.25f, 1.505f,0.326f, 1.32f},
    {"KOMBI",    300,  280,  25,25,25,55,25,35, 1.81f, 0.8f,  1.2f, 1.44f,19.2f, 0.8f, 1.256f,1.385f,0.305f, 1.1f},
    {"REGAL",    400,  380,  45,35,45,35,55,45, 2.35f, 0.89f, 1.0f, 1.5f, 17.8f, 1.1f, 1.771f,1.552f,0.322f, 1.24f},
    {"BISON",    400,  340,  35,45,35,45,45,55, 2.21f, 0.93f, 1.1f, 1.64f,18.6f, 0.9f, 1.505f,1.553f,0.325f, 1.23f},
    {"STORM",    500,  420,  55,55,55,25,35,25, 2.2f,  0.91f, 1.0f, 1.3f, 18.6f, 1.0f, 1.496f,1.43f, 0.309f, 1.23f},
    {"WAGON",     10,  340,  30,30,30,60,30,40, 1.86f, 0.84f, 1.0f, 1.36f,19.2f, 0.9f, 1.283f,1.417f,0.27f,  1.1f},
    {"CRUISE",    20,  440,  50,40,50,40,60,50, 2.44f, 0.92f, 1.0f, 1.5f, 18.0f, 1.05f,1.768f,1.439f,0.34f,  1.23f},
    {"SUMMIT",    20,  400,  40,50,40,50,50,60, 2.49f, 0.92f, 1.25f,1.7f, 17.8f, 1.1f, 1.758f,1.751f,0.365f, 1.23f},
    {"FURY",      30,  480,  60,60,60,30,40,30, 2.23f, 0.94f, 0.9f, 1.35f,18.4f, 0.95f,1.361f,1.487f,0.329f, 1.31f},
    {"HATCH",     30,  400,  35,35,35,65,35,45, 2.09f, 0.89f, 1.0f, 1.4f, 19.2f, 0.95f,1.449f,1.442f,0.29f,  1.21f},
    {"GRAND",     40,  500,  55,45,55,45,65,55, 2.61f, 0.99f, 1.0f, 1.58f,18.0f, 1.2f, 1.834f,1.603f,0.34f,  1.33f},
    {"TITAN",     40,  460,  45,55,45,55,55,65, 2.9f,  1.08f, 1.6f, 2.05f,17.8f, 1.4f, 2.181f,1.435f,0.375f, 1.33f},
    {"BLAZE",     50,  540,  65,65,65,35,45,35, 2.34f, 0.97f, 1.05f,1.31f,18.4f, 1.0f, 1.338f,1.758f,0.329f, 1.34f},
    {"NANO",      50,  460,  40,40,40,70,40,50, 1.7f,  0.73f, 1.0f, 1.56f,19.2f, 0.95f,1.16f, 1.309f,0.298f, 0.99f},
    {"ELITE",     60,  560,  60,50,60,50,70,60, 2.64f, 1.1f,  1.0f, 1.52f,18.0f, 1.2f, 1.86f, 1.517f,0.355f, 1.45f},
    {"MAMMO",     60,  520,  50,60,50,60,60,70, 2.8f,  1.02f, 1.6f, 1.75f,17.8f, 1.4f, 1.687f,1.548f,0.355f, 1.38f},
    {"APEX",      80,  600,  70,70,70,40,50,40, 1.96f, 0.93f, 1.0f, 1.17f,18.4f, 1.0f, 1.214f,1.352f,0.33f,  1.38f},
    {"VAN",        0,    0,  10,10,30,10,10,10, 3.42f, 0.98f, 2.0f, 1.9f, 14.0f, 2.0f, 1.693f,1.363f,0.375f, 1.44f},
    {"HAULER",     0,    0,  10,10,30,10,10,10, 4.1f,  1.1f,  2.0f, 2.0f, 12.0f, 3.0f, 2.801f,2.954f,0.471f, 1.63f},
};
// clang-format on

}  // namespace

void CarSpecTable::Init() {
    for (int i = 0; i < kCarModelCount; ++i) {
        const CarRow& r = kRows[i];
        CarSpec& s = specs[i];
        // Clearing the buffer and copying at most 31 characters keeps the name terminated even
        // when a row's name is longer.
        memset(s.name, 0, sizeof s.name);
        strncpy(s.name, r.name, sizeof s.name - 1);
        s.price = r.price;
        s.repair = r.repair;
        // The texture number equals the model number.
        s.texture = i;
        // Each named column lands at its Ability slot, so abilities[kAbilityFuel] holds the Fu
        // column.
        s.abilities[kAbilityEngine] = r.engine;
        s.abilities[kAbilityBrake] = r.brake;
        s.abilities[kAbilityTire] = r.tire;
        s.abilities[kAbilityFuel] = r.fuel;
        s.abilities[kAbilityComfort] = r.comfort;
        s.abilities[kAbilityDurability] = r.durability;
        // Length and width are stored as the car's own axes; Car::Spawn swaps them into x and y
        // extents for cars heading along x.
        s.halfLength = r.halfLength;
        s.halfWidth = r.halfWidth;
        s.eye = r.eye;
        s.eyeHeight = r.eyeHeight;
        s.wheelFactor = r.wheelFactor;
        s.pitch = r.pitch;
        s.wheelFront = r.wheelFront;
        s.wheelBack = r.wheelBack;
        s.wheelHeight = r.wheelHeight;
        s.wheelWidthRatio = r.wheelWidthRatio;
    }
}

int CarSpec::RepairCost(int damage) const {
    // Zero or negative damage returns 0 before the clamp could raise it to 1000.
    if (damage <= 0) {
        return 0;
    }
    // Any positive damage costs at least the 1000 rate, and anything above 9000 costs the same as
    // 9000.
    int d = damage < 1000 ? 1000 : (damage > 9000 ? 9000 : damage);
    // 9000 × 600 fits easily in 32 bits; truncation toward zero as integers do.
    return d * repair / 40000;
}
