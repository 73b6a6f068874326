#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/models/Mesh.h"

namespace gen {

// Encodes meshes as one ".xbm" model file (one frame), one object per mesh.
// Positions and texture coordinates are shared where equal; the file winds
// triangles the other way round and measures v up from the image's bottom,
// which the reader turns back. Fails (empty result, message in *error) when a
// mesh needs more than 32767 positions or coordinates, or has a bad name.
std::vector<uint8_t> EncodeXbm(const std::vector<Mesh>& objects, std::string* error);
bool WriteXbm(const std::string& path, const std::vector<Mesh>& objects, std::string* error);

}  // namespace gen
