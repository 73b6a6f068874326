// Where the garage car is drawn: through the showroom camera's own viewport
// when the car fits the space the garage's frame leaves it, otherwise through
// the same view shrunk until it does.
#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/MapRenderer.h"
#include "engine/graphics/ViewVolume.h"
#include "engine/world/CarSpecs.h"

namespace {

// The height of a placed model point in the viewport, as a share of the
// viewport's height from its bottom edge; false behind the camera.
bool ViewportShare(const float projection[16], const float modelview[16], const double world[3],
                   double& share) {
    double eye[4];
    for (int r = 0; r < 4; ++r) {
        eye[r] = modelview[r] * world[0] + modelview[4 + r] * world[1] +
                 modelview[8 + r] * world[2] + modelview[12 + r];
    }
    double clip[4];
    for (int r = 0; r < 4; ++r) {
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    }
    if (!(clip[3] > 0.0)) {
        return false;
    }
    share = 0.5 * (clip[1] / clip[3] + 1.0);
    return true;
}

// Widens [low, high] to the corners of the model's drawn object (object 0,
// frame 0) placed by `at`.
void Reach(const me_CXBM& model, const ModelPlacement& at, const float projection[16],
           const float modelview[16], double& low, double& high) {
    if (model.nObject < 1 || model.Object == nullptr) {
        return;
    }
    const me_SXBMObject& o = model.Object[0];
    for (int32_t i = 0; i < o.nUnique; ++i) {
        const float* p = o.positions + 3 * static_cast<size_t>(i);
        double world[3];
        for (int r = 0; r < 3; ++r) {
            world[r] = at.m[r][0] * p[0] + at.m[r][1] * p[1] + at.m[r][2] * p[2] + at.m[r][3];
        }
        double share = 0.0;
        if (ViewportShare(projection, modelview, world, share)) {
            low = std::min(low, share);
            high = std::max(high, share);
        }
    }
}

}  // namespace

void MapRenderer::FitGarageView(float bottom, float top) {
    garageBottom = bottom;
    garageTop = top;
    // The matrices the garage car is drawn with; the next frame sets its own.
    camOnline.Apply();
    float projection[16];
    float modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // Each model with its wheels, placed as DrawGarageCar places them.
    for (int32_t car = 0; car < kCarModelSlots; ++car) {
        double low = 1.0e9;
        double high = -1.0e9;
        const ModelPlacement turned = ModelPlacement::At(0.0f, 0.0f, 0.0f).Rotate(330.0f, 0, 1, 0);
        Reach(carModels[car], turned, projection, modelview, low, high);
        const CarSpec& spec = g_CarSpecs[car];
        for (const float offset : {spec.wheelFront, -spec.wheelBack}) {
            ModelPlacement wheel = turned;
            wheel.Translate(0.0f, spec.wheelHeight, offset)
                .Scale(spec.wheelWidthRatio, spec.wheelHeight, spec.wheelHeight);
            Reach(roadModels[kModelTire], wheel, projection, modelview, low, high);
        }
        garageRows[car][0] = static_cast<float>(low);
        garageRows[car][1] = static_cast<float>(high);
    }
}

void MapRenderer::PlaceGarageView(int32_t carType) {
    Camera& c = camOnline;
    c.x = 0;
    c.y = 0;
    c.width = scrWidth;
    c.height = 5 * scrWidth / 8;
    const double low = garageRows[carType][0];
    const double high = garageRows[carType][1];
    if (!(high > low) || !(garageTop > garageBottom)) {
        return;  // not measured, or nothing to fit
    }
    const double feet = low * c.height;
    const double head = high * c.height;
    if (feet >= garageBottom && head <= garageTop) {
        return;
    }
    // Shrunk about the car's feet, which stay where they stand while the
    // smaller picture fits there, and centred across as before.
    const double k = std::min(1.0, (double(garageTop) - garageBottom) / (head - feet));
    const double standing =
        std::max(double(garageBottom), std::min(feet, garageTop - k * (head - feet)));
    const double height = c.height;
    c.width = static_cast<int32_t>(std::lround(k * scrWidth));
    c.height = static_cast<int32_t>(std::lround(k * height));
    c.x = (scrWidth - c.width) / 2;
    c.y = static_cast<int32_t>(std::lround(standing - low * c.height));
}
