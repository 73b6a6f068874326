/*
 * Encodes generated meshes with gen::EncodeXbm and reads the bytes back through me_CXBM::ReadBody.
 * Both sides are flattened into the same per-corner list of position and texture coordinates, so
 * the comparison does not depend on how either side indexes or shares vertices. A second test
 * checks that the encoder returns no bytes, and fills the error string, for a mesh the format
 * cannot hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/XbmModel.h"
#include "tools/assetgen/models/Mesh.h"
#include "tools/assetgen/models/XbmWriter.h"

namespace {

using gen::Mesh;
using gen::Vec3;

// Every triangle the reader gives back, as corner positions and coordinates.
std::vector<float> Corners(const me_SXBMObject& o) {
    // Each index k picks positions k*3..k*3+2 and texCoords k*2..k*2+1, so every corner adds 5
    // floats. For example, index 2 reads positions[6..8] and texCoords[4..5].
    std::vector<float> out;
    for (int i = 0; i < o.nIndex; ++i) {
        const int k = o.indices[i];
        out.insert(out.end(), {o.positions[k * 3], o.positions[k * 3 + 1], o.positions[k * 3 + 2],
                               o.texCoords[k * 2], o.texCoords[k * 2 + 1]});
    }
    return out;
}

// Follows the same order as the reader-side overload: the triangle index list, then x, y, z, u, v.
// This lets the two results be compared value by value.
std::vector<float> Corners(const Mesh& m) {
    std::vector<float> out;
    for (uint32_t i : m.triangles) {
        const gen::Vertex& v = m.vertices[i];
        out.insert(out.end(), {v.p.x, v.p.y, v.p.z, v.u, v.v});
    }
    return out;
}

TEST(XbmWriter, ReaderGetsBackTheSameTrianglesAndWinding) {
    Mesh box;
    box.name = "box";
    box.textureName = "box.png";
    box.Box({-1, 0, -2}, {1, 1.5f, 2}, gen::UvRect{0.25f, 0.125f, 0.75f, 0.875f});
    Mesh quad;
    quad.name = "quad";
    quad.Face({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, gen::UvRect{0, 0, 1, 1});

    std::string error;
    const std::vector<uint8_t> bytes = gen::EncodeXbm({box, quad}, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    me_CXBM m;
    ASSERT_TRUE(m.ReadBody(bytes.data(), bytes.size()));
    ASSERT_EQ(m.nObject, 2);
    EXPECT_STREQ(m.Object[0].name, "box");
    EXPECT_STREQ(m.Object[0].textureName, "box.png");
    EXPECT_STREQ(m.Object[1].name, "quad");
    // At most 6 faces of 4 corners: equal corners are shared again by the reader.
    EXPECT_LE(m.Object[0].nUnique, 24);
    // Object 0 is compared with box and object 1 with quad, relying on the reader keeping the
    // order the meshes were passed in.
    for (int o = 0; o < 2; ++o) {
        const std::vector<float> got = Corners(m.Object[o]);
        const std::vector<float> want = Corners(o == 0 ? box : quad);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-6f) << "object " << o << " value " << i;
        }
    }
    // The quad faces +z: its first triangle turns counter-clockwise seen from +z.
    const std::vector<float> c = Corners(m.Object[1]);
    // With 5 floats per corner, the three corners of the first triangle start at offsets 0, 5 and
    // 10.
    const Vec3 a{c[0], c[1], c[2]}, b{c[5], c[6], c[7]}, d{c[10], c[11], c[12]};
    // A positive z component of (b - a) x (d - a) means a, b, d run counter-clockwise when seen
    // from +z.
    EXPECT_GT(gen::Cross(b - a, d - a).z, 0.0f);
}

TEST(XbmWriter, RefusesWhatTheFormatCannotHold) {
    std::string error;
    Mesh longName;
    // Only the name is set; an 80-character name alone must make the encoder refuse.
    longName.name = std::string(80, 'x');
    EXPECT_TRUE(gen::EncodeXbm({longName}, &error).empty());
    EXPECT_FALSE(error.empty());

    Mesh many;
    many.name = "many";
    // 11000 faces, each offset along x, give one object too large for the format to hold.
    for (int i = 0; i < 11000; ++i) {
        many.Face({float(i), 0, 0}, {0.25f, 0, 0}, {0, 0.25f, 0}, gen::UvRect{0, 0, 1, 1});
    }
    error.clear();
    EXPECT_TRUE(gen::EncodeXbm({many}, &error).empty());
    // The error must name the offending mesh so the failing asset can be found.
    EXPECT_NE(error.find("many"), std::string::npos);
}

}  // namespace
