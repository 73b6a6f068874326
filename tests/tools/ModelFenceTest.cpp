// The street's railings: clear of the parking bay in the middle of every
// block, and sampled from inside their own patch of the block atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/models/World.h"

namespace {

const gen::Mesh& Fence() {
    static const gen::Mesh fence = [] {
        for (gen::NamedMesh& m : gen::WorldMeshes()) {
            if (m.file == "road_fence.xbm") {
                return m.mesh;
            }
        }
        return gen::Mesh();
    }();
    return fence;
}

// The bay lies along the kerb in the outer lane (centre 8 m from the road's
// centre line, 3 m wide with its posts), 6 m long centred 70 m from the
// junction, on either side of the road; the cell's own arm reaches 70 m.
// Nothing may stand within 5 m of its ends on that strip, up to the railing.
TEST(ModelFence, NothingStandsAlongsideTheParkingBay) {
    const gen::Mesh& m = Fence();
    ASSERT_FALSE(m.triangles.empty());
    int inside = 0;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        for (int arm = 0; arm < 4; ++arm) {
            // Each arm in its own frame: along +z, across x.
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (int k = 0; k < 3; ++k) {
                const gen::Vec3 p = m.vertices[m.triangles[t + k]].p;
                const float along[4] = {p.z, p.x, -p.z, -p.x};
                const float across[4] = {p.x, -p.z, -p.x, p.z};
                lo[0] = std::min(lo[0], along[arm]);
                hi[0] = std::max(hi[0], along[arm]);
                lo[1] = std::min(lo[1], std::fabs(across[arm]));
                hi[1] = std::max(hi[1], std::fabs(across[arm]));
            }
            const bool alongBay = hi[0] > 62.01f && lo[0] < 70.0f;
            const bool acrossBay = hi[1] > 6.4f && lo[1] < 10.6f;
            // A triangle spanning the road (the divider's end) has lo 0.
            inside += alongBay && acrossBay && lo[1] > 0.5f;
        }
    }
    EXPECT_EQ(inside, 0);
}

// Sections of railing laid end to end sample their texture from texel
// centres inside the railing's patch, so nothing of the atlas around it
// shows as a seam where two sections meet.
TEST(ModelFence, RailingsSampleOnlyTheirOwnTexels) {
    const gen::Mesh& m = Fence();
    int railing = 0;
    for (const gen::Vertex& v : m.vertices) {
        const float x = v.u * 1024, y = v.v * 1024;
        if (y < 768 || y > 896) {
            continue;  // the divider, below the railing in the atlas
        }
        ++railing;
        EXPECT_GE(x, 0.5f) << v.u;
        EXPECT_LE(x, 511.5f) << v.u;
        EXPECT_LE(y, 895.5f) << v.v;
    }
    EXPECT_GT(railing, 0);
}

}  // namespace
