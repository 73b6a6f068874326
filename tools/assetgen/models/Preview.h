#pragma once

#include <vector>

#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/models/Mesh.h"

// A small software renderer for looking at the generated models: perspective
// camera, depth buffer, back faces culled (counter-clockwise is the front),
// texture looked up without lighting, like the game draws them.
namespace gen {

struct Instance {
    const Mesh* mesh;
    const Image* texture;
    Vec3 position;
    float turnDegrees = 0;  // about y
    Vec3 scale{1, 1, 1};    // applied before the turn
    float spinDegrees = 0;  // about x, before the scale (wheels)
    Vec3 offset{};          // after the turn, before the position (wheel axles)
};

struct View {
    Vec3 eye, target;
    float fovDegrees = 40;
    float nearPlane = 0.3f;
    Color background{0.8f, 0.85f, 0.9f, 1};
};

Image RenderPreview(const std::vector<Instance>& scene, const View& view, int width, int height);

}  // namespace gen
