#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/models/Mesh.h"

namespace gen {

struct NamedMesh {
    std::string file;
    Mesh mesh;
};
struct NamedImage {
    std::string file;  // ".png" or ".jpg"
    Image image;
};

// The world pieces (roads, blocks, posts, barricade, checkpoint, sky, skid
// mark, parking bay, figures), one per model file; the tire is with the cars.
std::vector<NamedMesh> WorldMeshes();
// Their textures (without the car skins, tire and brake light).
std::vector<NamedImage> WorldTextures();

// World layout shared by meshes and textures: one cell is 140 m with its
// junction at the centre; the roadway is 20 m wide.
constexpr float kCell = 140.0f;
constexpr float kRoadHalf = 10.0f;
constexpr float kKerb = 0.15f;
constexpr float kSkyRadius = 190.0f;

}  // namespace gen
