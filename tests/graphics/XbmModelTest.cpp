/*
 * Tests the model loader me_CXBM by building model files byte by byte, low byte first, and reading
 * them with ReadBody or, through a bundle directory, with Load. A file holds a header (four ID
 * bytes, a version byte, a one-byte object count, a 32-bit frame count minus one) and then per
 * object: name, texture name, positions for every frame, texture coordinates, and two lists of
 * 1-based 16-bit indices. The tests pin down how triangles become unique corners with reversed
 * winding and flipped v, and how later frames follow frame 0. They also cover the bounding sphere
 * and the limits on names, indices, counts and decoded size. Every rejected file must leave the
 * model empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"
#include "tests/support/LogCapture.h"

namespace {

// Builds model files byte by byte, the way the format lays them out.
struct Bytes {
    // The file so far; every writer appends to it and returns *this, so calls chain.
    std::vector<uint8_t> b;

    Bytes& Raw(const void* p, size_t n) {
        const uint8_t* u = static_cast<const uint8_t*>(p);
        b.insert(b.end(), u, u + n);
        return *this;
    }
    Bytes& U8(uint8_t v) { return Raw(&v, 1); }
    // The cast to uint32_t keeps the shifts defined for negative values, which are written as
    // their two's-complement bytes, low first.
    Bytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) {
            U8(uint8_t(uint32_t(v) >> (8 * i)));
        }
        return *this;
    }
    // Low byte, then high byte, so -1 is written as 0xff, 0xff.
    Bytes& I16(int16_t v) { return U8(uint8_t(v)).U8(uint8_t(uint16_t(v) >> 8)); }
    // memcpy moves the float's raw bits into an int, so NaN and infinity reach the file unchanged.
    Bytes& F32(float f) {
        int32_t i;
        memcpy(&i, &f, 4);
        return I32(i);
    }
    // Writes the terminating zero too, which marks where the string ends in the file.
    Bytes& Str(const std::string& s) { return Raw(s.c_str(), s.size() + 1); }
    // The fifth byte is the version (7 here), which the loaded model reports back; the object
    // count fits in a single byte.
    Bytes& Header(int nObject, int32_t frameCountMinusOne, const char* id = "XBM!") {
        return Raw(id, 4).U8(7).U8(uint8_t(nObject)).I32(frameCountMinusOne);
    }
};

// One object before it is written: frames tells how many blocks of positions pos holds, one block
// per frame.
struct Obj {
    std::string name = "body";
    std::string texture = "car00.png";
    int frames = 1;
    std::vector<float> pos;              // x, y, z per vertex, frames one after the other
    std::vector<float> uv;               // u, v per coordinate
    std::vector<int16_t> posIdx, uvIdx;  // 1-based, three per triangle

    // The vertex count written is per frame, not the total: 18 floats over 2 frames give 3. The
    // position indices are followed directly by the texture indices, which have no count of their
    // own. So uvIdx must be as long as posIdx for the file to mean what the test intends.
    void Write(Bytes& out) const {
        out.Str(name).Str(texture);
        out.I32(int32_t(pos.size() / 3 / frames));
        for (float f : pos) {
            out.F32(f);
        }
        out.I32(int32_t(uv.size() / 2));
        for (float f : uv) {
            out.F32(f);
        }
        out.I32(int32_t(posIdx.size() / 3));
        for (int16_t i : posIdx) {
            out.I16(i);
        }
        for (int16_t i : uvIdx) {
            out.I16(i);
        }
    }
};

// frameCountMinusOne goes into the header unchanged, so a test can write a frame count that
// disagrees with the positions behind it.
std::vector<uint8_t> File(const Obj& o, int32_t frameCountMinusOne = 0) {
    Bytes b;
    b.Header(1, frameCountMinusOne);
    o.Write(b);
    return b.b;
}

// A unit square of two triangles sharing the edge 1-3 (both 1-based).
Obj Square() {
    Obj o;
    o.pos = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    o.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    o.posIdx = {1, 2, 3, 1, 3, 4};
    o.uvIdx = {1, 2, 3, 1, 3, 4};
    return o;
}

// The state every failed read must leave: no objects and a null object array.
void ExpectEmpty(const me_CXBM& m) {
    EXPECT_EQ(m.nObject, 0);
    EXPECT_EQ(m.Object, nullptr);
}

// positions holds nUnique corners per frame, one frame after another, three floats each, so corner
// k of frame f starts at (f × nUnique + k) × 3.
const float* Pos(const me_CXBM& m, int frame, int k) {
    const me_SXBMObject& o = m.Object[0];
    return &o.positions[(frame * o.nUnique + k) * 3];
}

// Triangle (1, 2, 3) is kept in the order 1, 3, 2, which reverses its winding. Its indices are
// still 0, 1, 2 because each corner is new in that order.
TEST(XbmModel, SingleTriangleKeepsCornersInReversedWinding) {
    Obj o;
    o.pos = {1, 0, 0, 2, 0, 0, 3, 0, 0};
    o.uv = {0.1f, 0.25f, 0.2f, 0.5f, 0.3f, 1.0f};
    o.posIdx = {1, 2, 3};
    o.uvIdx = {1, 2, 3};
    std::vector<uint8_t> data = File(o);
    me_CXBM m;
    ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
    ASSERT_EQ(m.nObject, 1);
    EXPECT_EQ(m.nFrame, 1);
    EXPECT_EQ(memcmp(m.Header.ID, "XBM!", 4), 0);
    EXPECT_EQ(m.Header.Version, 7);
    const me_SXBMObject& obj = m.Object[0];
    EXPECT_STREQ(obj.name, "body");
    EXPECT_STREQ(obj.textureName, "car00.png");
    EXPECT_EQ(obj.texture.TexID, 0u);
    ASSERT_EQ(obj.nUnique, 3);
    ASSERT_EQ(obj.nIndex, 3);
    EXPECT_EQ(obj.indices[0], 0);
    EXPECT_EQ(obj.indices[1], 1);
    EXPECT_EQ(obj.indices[2], 2);
    // Kept order a, c, b: vertex 1, vertex 3, vertex 2.
    EXPECT_EQ(Pos(m, 0, 0)[0], 1.0f);
    EXPECT_EQ(Pos(m, 0, 1)[0], 3.0f);
    EXPECT_EQ(Pos(m, 0, 2)[0], 2.0f);
    // v is flipped to top-down: 0.25 -> 0.75, 1 -> 0, 0.5 -> 0.5.
    EXPECT_FLOAT_EQ(obj.texCoords[0], 0.1f);
    EXPECT_FLOAT_EQ(obj.texCoords[1], 0.75f);
    EXPECT_FLOAT_EQ(obj.texCoords[2], 0.3f);
    EXPECT_FLOAT_EQ(obj.texCoords[3], 0.0f);
    EXPECT_FLOAT_EQ(obj.texCoords[4], 0.2f);
    EXPECT_FLOAT_EQ(obj.texCoords[5], 0.5f);
}

// Two corners merge only when both position and coordinate are equal by value; which file indices
// they came from does not matter.
TEST(XbmModel, MergesEqualCornersOnly) {
    struct Case {
        const char* what;
        Obj obj;
        int nUnique;
        std::vector<uint16_t> indices;
    };
    Obj seam = Square();
    seam.uv = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f, 0.7f, 0.7f};
    seam.uvIdx = {1, 2, 3, 5, 6, 4};  // the shared edge has other coordinates in triangle 2
    Obj twin = Square();
    twin.pos.insert(twin.pos.end(), {1, 1, 0});  // vertex 5 = vertex 3
    twin.posIdx = {1, 2, 3, 1, 5, 4};
    Obj signedZero = Square();
    signedZero.pos.insert(signedZero.pos.end(), {-0.0f, 0, 0});  // vertex 5 = vertex 1
    signedZero.posIdx = {1, 2, 3, 5, 3, 4};
    // For the plain square, the kept order 1, 3, 2 gives 0, 1, 2. Then 1 is found (0), 4 is new
    // (3) and 3 is found (1). In the seam case, triangle 2 gets fresh coordinates at all three
    // corners, which makes six corners.
    const Case cases[] = {
        // Kept corners: (1, 3, 2), (1, 4, 3).
        {"shared edge, same coordinates", Square(), 4, {0, 1, 2, 0, 3, 1}},
        {"shared edge, other coordinates", seam, 6, {0, 1, 2, 3, 4, 5}},
        {"equal position under another index", twin, 4, {0, 1, 2, 0, 3, 1}},
        {"minus zero equals zero", signedZero, 4, {0, 1, 2, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = File(c.obj);
        me_CXBM m;
        ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
        EXPECT_EQ(m.Object[0].nUnique, c.nUnique);
        ASSERT_EQ(m.Object[0].nIndex, 6);
        EXPECT_EQ(std::vector<uint16_t>(m.Object[0].indices, m.Object[0].indices + 6), c.indices);
    }
}

// Merging is decided on frame 0 alone. Vertices 1 and 4 are both at the origin there with
// coordinate 1, so a single corner serves both. In frames 1 and 2 that corner carries vertex 1's
// positions, not vertex 4's.
TEST(XbmModel, FramesFollowTheCornerSetOfFrameZero) {
    // Vertices 1 and 4 are equal in frame 0 but apart in the later frames.
    Obj o;
    o.frames = 3;
    const std::vector<float> frame0 = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    o.pos = frame0;
    for (int f = 1; f < 3; ++f) {
        for (size_t i = 0; i < frame0.size(); ++i) {
            // Frame f shifts every value by 10 × f, and vertex 4's three floats (indices 9 to 11)
            // by 5 more.
            o.pos.push_back(frame0[i] + 10.0f * f + (i >= 9 ? 5.0f : 0.0f));
        }
    }
    o.uv = {0, 0, 1, 0, 1, 1};
    o.posIdx = {1, 2, 3, 4, 2, 3};
    o.uvIdx = {1, 2, 3, 1, 2, 3};
    std::vector<uint8_t> data = File(o, 2);
    me_CXBM m;
    ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
    EXPECT_EQ(m.nFrame, 3);
    ASSERT_EQ(m.Object[0].nUnique, 3);
    for (int f = 0; f < 3; ++f) {
        // Unique corner 0 is vertex 1, the first of the merged pair, in every frame.
        EXPECT_EQ(Pos(m, f, 0)[0], 10.0f * f);
        EXPECT_EQ(Pos(m, f, 1)[0], 1.0f + 10.0f * f);  // vertex 3
        EXPECT_EQ(Pos(m, f, 1)[1], 1.0f + 10.0f * f);
    }

    // Reading a one-frame file into the same model must report one frame again, not the earlier
    // three.
    Obj single = Square();
    data = File(single, 0);
    ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
    EXPECT_EQ(m.nFrame, 1);
}

// The distance from the sphere's centre to the corner, computed as a test
// would, not as the loader does.
double FromCentre(const ModelBounds& b, const float* p) {
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double d = double(p[a]) - double(b.centre[a]);
        d2 += d * d;
    }
    return std::sqrt(d2);
}

// The sphere must hold every corner of every frame, checked in double. Its radius may exceed the
// farthest corner's distance by only a relative and an absolute 1e-6.
TEST(XbmModel, BoundingSphereHoldsEveryCornerOfEveryFrame) {
    struct Case {
        const char* name;
        std::vector<float> frame0;
        std::vector<float> frame1;  // empty: one frame
    };
    const std::vector<float> triangle = {0.1f, 0.2f, 0.3f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    const Case cases[] = {
        {"one frame", triangle, {}},
        {"far off the origin",
         {1960.3f, 0.1f, -1984.7f, 1961.0f, 2.5f, -1984.0f, 1958.1f, 0.0f, -1990.3f},
         {}},
        // The later frame reaches much further than frame 0.
        {"a later frame wider",
         triangle,
         {-40.0f, 3.0f, 7.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 55.0f}},
    };
    for (const Case& c : cases) {
        Obj o;
        o.frames = c.frame1.empty() ? 1 : 2;
        o.pos = c.frame0;
        o.pos.insert(o.pos.end(), c.frame1.begin(), c.frame1.end());
        o.uv = {0, 0, 1, 0, 1, 1};
        o.posIdx = {1, 2, 3};
        o.uvIdx = {1, 2, 3};
        std::vector<uint8_t> data = File(o, o.frames - 1);
        me_CXBM m;
        ASSERT_TRUE(m.ReadBody(data.data(), data.size())) << c.name;
        const ModelBounds& b = m.bounds;
        double farthest = 0.0;
        for (size_t i = 0; i < o.pos.size(); i += 3) {
            const double d = FromCentre(b, &o.pos[i]);
            EXPECT_LE(d, double(b.radius)) << c.name << ", corner " << i / 3;
            farthest = std::max(farthest, d);
        }
        // Snug: not more than rounding above the farthest corner.
        EXPECT_LE(double(b.radius), farthest * (1.0 + 1e-6) + 1e-6) << c.name;
    }
}

// Three rules: a model that has loaded nothing has a negative radius; an infinite coordinate in
// any frame makes the radius infinite; and a failed read after a good one puts the radius back
// below zero.
TEST(XbmModel, BoundingSphereOfEmptyAndOfNonFiniteModels) {
    me_CXBM m;
    EXPECT_LT(m.bounds.radius, 0.0f);  // nothing loaded: nothing drawn

    // A later frame holding infinity: the model is never ruled out of a view.
    Obj o;
    o.frames = 2;
    o.pos = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, std::numeric_limits<float>::infinity(),
             0, 0, 0, 0, 0};
    o.uv = {0, 0, 1, 0, 1, 1};
    o.posIdx = {1, 2, 3};
    o.uvIdx = {1, 2, 3};
    std::vector<uint8_t> data = File(o, 1);
    ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
    EXPECT_TRUE(std::isinf(m.bounds.radius));

    // A file that does not load leaves no sphere behind.
    data.resize(data.size() - 1);
    EXPECT_FALSE(m.ReadBody(data.data(), data.size()));
    EXPECT_LT(m.bounds.radius, 0.0f);
}

// One file holds three objects: the square with 4 corners, an object with no vertices, coordinates
// or triangles (its positions stay null), and the square cut to one triangle with 3 corners. A
// file announcing zero objects is then read into the same model.
TEST(XbmModel, SeveralObjectsAndEmptyObjects) {
    Bytes b;
    b.Header(3, 0);
    Square().Write(b);
    Obj none;
    none.name = "nothing";
    none.Write(b);
    Obj tri = Square();
    tri.name = "second";
    // Only triangle (1, 2, 3) remains, and the unused fourth vertex adds no corner.
    tri.posIdx.resize(3);
    tri.uvIdx.resize(3);
    tri.Write(b);
    me_CXBM m;
    ASSERT_TRUE(m.ReadBody(b.b.data(), b.b.size()));
    ASSERT_EQ(m.nObject, 3);
    EXPECT_EQ(m.Object[0].nUnique, 4);
    EXPECT_EQ(m.Object[1].nUnique, 0);
    EXPECT_EQ(m.Object[1].positions, nullptr);
    EXPECT_STREQ(m.Object[2].name, "second");
    EXPECT_EQ(m.Object[2].nUnique, 3);

    Bytes zero;
    zero.Header(0, 0);
    ASSERT_TRUE(m.ReadBody(zero.b.data(), zero.b.size()));
    EXPECT_EQ(m.nObject, 0);
    m.BindArrays();  // an empty model draws nothing (and needs no GL to do so)
    m.Draw();
}

// Every malformed input must make ReadBody return false and leave the model empty, and BindArrays
// and Draw must still run on it.
TEST(XbmModel, RejectsMalformedFilesAndStaysEmpty) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases;
    // Builds a square file with one change applied and the given header frame field.
    auto with = [&](const char* what, auto change, int32_t frames = 0) {
        Obj o = Square();
        change(o);
        cases.push_back({what, File(o, frames)});
    };
    // 80 name bytes fail while 79 load, so a name plus its terminating zero must fit in 80 bytes;
    // texture names likewise in 256.
    with("name of 80 bytes", [](Obj& o) { o.name = std::string(80, 'n'); });
    with("texture name of 256 bytes", [](Obj& o) { o.texture = std::string(256, 't'); });
    // Indices are 1-based, so with V = 4 and T = 4 only 1 to 4 are valid: 0, 5 and -1 each fail.
    with("position index 0", [](Obj& o) { o.posIdx[4] = 0; });
    with("position index past V", [](Obj& o) { o.posIdx[4] = 5; });
    with("negative position index", [](Obj& o) { o.posIdx[0] = -1; });
    with("texture index past T", [](Obj& o) { o.uvIdx[2] = 5; });
    // NaN in any position or coordinate rejects the whole file, whereas infinity loads and only
    // makes the sphere infinite.
    with("nan in a corner", [](Obj& o) { o.pos[4] = std::nanf(""); });
    with("nan in a texture coordinate", [](Obj& o) { o.uv[1] = std::nanf(""); });
    // A field of -1 means zero frames.
    with(
        "negative frame count", [](Obj&) {}, -1);
    // A field of 1 claims two frames while only one frame of positions follows.
    with(
        "frame count with no positions behind it", [](Obj&) {}, 1);
    // The largest field value means 2^31 frames, one more than int32_t can hold, and must still
    // fail.
    with(
        "largest frame count", [](Obj&) {}, std::numeric_limits<int32_t>::max());

    // Records cut off right after a count: a vertex count of -3, then a coordinate count of
    // 0x7fffffff, then a triangle count of 0x40000000, each with nothing behind it.
    Bytes neg;
    neg.Header(1, 0).Str("a").Str("b").I32(-3);
    cases.push_back({"negative vertex count", neg.b});
    Bytes hugeT;
    hugeT.Header(1, 0).Str("a").Str("b").I32(0).I32(0x7fffffff);
    cases.push_back({"texture count past the end", hugeT.b});
    Bytes hugeN;
    hugeN.Header(1, 0).Str("a").Str("b").I32(0).I32(0).I32(0x40000000);
    cases.push_back({"triangle count past the end", hugeN.b});
    // The header announces two objects, but only one follows.
    Bytes missing;
    missing.Header(2, 0);
    Square().Write(missing);
    cases.push_back({"fewer objects than announced", missing.b});

    // Truncated at every length: no length short of the whole file is a model.
    const std::vector<uint8_t> full = File(Square());
    // n runs from 0 to one byte short of the full file, cutting at every point of both the header
    // and the object.
    for (size_t n = 0; n < full.size(); ++n) {
        cases.push_back({"truncated", std::vector<uint8_t>(full.begin(), full.begin() + n)});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me_CXBM m;
        EXPECT_FALSE(m.ReadBody(c.data.data(), c.data.size()));
        ExpectEmpty(m);
        m.BindArrays();
        m.Draw();
    }

    // The longest names that fit are fine.
    Obj fits = Square();
    fits.name = std::string(79, 'n');
    fits.texture = std::string(255, 't');
    std::vector<uint8_t> data = File(fits);
    me_CXBM m;
    ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
    EXPECT_EQ(strlen(m.Object[0].name), 79u);
    EXPECT_EQ(strlen(m.Object[0].textureName), 255u);
}

// The unwelding as plainly stated: every corner against every unique corner.
struct Naive {
    // Each unique corner's position and then its coordinate, five floats, with v not yet flipped.
    std::vector<float> unique;  // x, y, z, u, v
    // The 0-based vertex each unique corner first came from, used to predict its positions in
    // later frames.
    std::vector<int> firstPos;
    std::vector<uint16_t> indices;
};

// Reference unweld: each triangle's corners are taken in the order 0, 2, 1 and compared with every
// unique corner found so far on all five floats. A corner with no match is appended as new. The
// loader's corners and indices must equal this result one for one.
Naive NaiveUnweld(const Obj& o) {
    Naive n;
    for (size_t t = 0; t < o.posIdx.size() / 3; ++t) {
        const int order[3] = {0, 2, 1};
        for (int k : order) {
            const int p = o.posIdx[t * 3 + k] - 1, q = o.uvIdx[t * 3 + k] - 1;
            const float c[5] = {o.pos[p * 3], o.pos[p * 3 + 1], o.pos[p * 3 + 2], o.uv[q * 2],
                                o.uv[q * 2 + 1]};
            // found starts one past the last unique corner, which means no match yet.
            size_t found = n.unique.size() / 5;
            for (size_t u = 0; u < n.unique.size() / 5; ++u) {
                if (std::equal(c, c + 5, &n.unique[u * 5])) {
                    found = u;
                    break;
                }
            }
            if (found == n.unique.size() / 5) {
                n.unique.insert(n.unique.end(), c, c + 5);
                n.firstPos.push_back(p);
            }
            n.indices.push_back(uint16_t(found));
        }
    }
    return n;
}

TEST(XbmModel, SameResultAsTheCornerByCornerSearch) {
    // Few distinct values, so that many corners coincide by value.
    uint32_t seed = 12345;
    // A fixed seed and a fixed linear congruential step, so every run draws the same twenty
    // models.
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int round = 0; round < 20; ++round) {
        Obj o;
        o.frames = 2;
        // V runs 1 to 40, T 1 to 20, and N 0 to 299, so an object without triangles can be drawn.
        const int V = 1 + next(40), T = 1 + next(20), N = next(300);
        for (int i = 0; i < V * 3; ++i) {
            o.pos.push_back(float(next(3)) - 1.0f);
        }
        // Frame 1 values run from 0 to 99 and ignore frame 0's equalities, so a corner's frame 1
        // position shows which vertex it came from.
        for (int i = 0; i < V * 3; ++i) {
            o.pos.push_back(float(next(100)));
        }
        for (int i = 0; i < T * 2; ++i) {
            o.uv.push_back(next(2) * 0.5f);
        }
        for (int i = 0; i < N * 3; ++i) {
            o.posIdx.push_back(int16_t(1 + next(V)));
            o.uvIdx.push_back(int16_t(1 + next(T)));
        }
        SCOPED_TRACE(round);
        std::vector<uint8_t> data = File(o, 1);
        me_CXBM m;
        ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
        const me_SXBMObject& obj = m.Object[0];
        const Naive n = NaiveUnweld(o);
        ASSERT_EQ(size_t(obj.nUnique), n.firstPos.size());
        ASSERT_EQ(size_t(obj.nIndex), n.indices.size());
        EXPECT_EQ(std::vector<uint16_t>(obj.indices, obj.indices + obj.nIndex), n.indices);
        for (int k = 0; k < obj.nUnique; ++k) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(Pos(m, 0, k)[i], n.unique[k * 5 + i]);
                EXPECT_EQ(Pos(m, 1, k)[i], o.pos[(V + n.firstPos[k]) * 3 + i]);
            }
            EXPECT_EQ(obj.texCoords[k * 2], n.unique[k * 5 + 3]);
            EXPECT_EQ(obj.texCoords[k * 2 + 1], 1.0f - n.unique[k * 5 + 4]);
        }
    }
}

// Triangle t has corners (vertex k, coordinate t + 1), all different; `extra`
// more triangles add one new corner each.
Obj ManyCorners(int triangles, int extra) {
    Obj o;
    o.pos = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int coords = triangles + extra;
    for (int i = 0; i < coords; ++i) {
        o.uv.push_back(float(i));
        o.uv.push_back(0.5f);
    }
    for (int t = 0; t < triangles; ++t) {
        o.posIdx.insert(o.posIdx.end(), {1, 2, 3});
        o.uvIdx.insert(o.uvIdx.end(), {int16_t(t + 1), int16_t(t + 1), int16_t(t + 1)});
    }
    for (int e = 0; e < extra; ++e) {
        // Kept corners (1, 1), (3, new), (2, 1): only the middle one is new.
        o.posIdx.insert(o.posIdx.end(), {1, 2, 3});
        o.uvIdx.insert(o.uvIdx.end(), {1, 1, int16_t(triangles + e + 1)});
    }
    return o;
}

// 21845 triangles of all-new corners give 3 × 21845 = 65535, and one extra triangle adds one more,
// 65536, enough to use every 16-bit index value 0 to 65535. The new corner is the middle kept
// corner of the extra triangle, at position 3 × 21845 + 1. Two extra triangles make 65537, which
// must fail.
TEST(XbmModel, AtMostSixtyFiveThousandFiveHundredThirtySixCorners) {
    std::vector<uint8_t> data = File(ManyCorners(21845, 1));
    me_CXBM m;
    ASSERT_TRUE(m.ReadBody(data.data(), data.size()));
    EXPECT_EQ(m.Object[0].nUnique, 65536);
    EXPECT_EQ(m.Object[0].indices[3 * 21845 + 1], 65535);

    data = File(ManyCorners(21845, 2));
    me_CXBM big;
    EXPECT_FALSE(big.ReadBody(data.data(), data.size()));
    ExpectEmpty(big);
}

// ManyCorners over `frames` frames, all frames alike.
Obj Animated(int triangles, int extra, int frames) {
    Obj o = ManyCorners(triangles, extra);
    const std::vector<float> frame = o.pos;
    for (int f = 1; f < frames; ++f) {
        o.pos.insert(o.pos.end(), frame.begin(), frame.end());
    }
    o.frames = frames;
    return o;
}

// Writes count copies of one object under a single header whose frame field matches the object's
// frames.
std::vector<uint8_t> Objects(const Obj& o, int count) {
    Bytes b;
    b.Header(count, o.frames - 1);
    for (int i = 0; i < count; ++i) {
        o.Write(b);
    }
    return b.b;
}

// The limits are on decoded size per object and for the whole model. A full object has 16 × 65536
// = 1,048,576 positioned corners and loads. The 5000-frame case has 5000 × 210 = 1,050,000, only
// slightly more, and fails; 5000 frames of 3 corners load. Two full objects load, three do not.
TEST(XbmModel, DecodedSizeIsBoundedNotJustTheFileSize) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool loads;
    };
    // 65536 corners, the most an object can have.
    const Obj full = Animated(21845, 1, 16);
    const Case cases[] = {
        {"16 frames of 65536 corners", Objects(full, 1), true},
        {"17 frames", Objects(Animated(21845, 1, 17), 1), false},
        // 5000 frames of 210 corners: a 180 KB file asking for 12.6 MB.
        {"5000 frames", Objects(Animated(70, 0, 5000), 1), false},
        {"5000 frames of one triangle", Objects(Animated(1, 0, 5000), 1), true},
        // Each object within its bound, together 36 MB.
        {"three full objects", Objects(full, 3), false},
        {"two full objects", Objects(full, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me_CXBM m;
        EXPECT_EQ(m.ReadBody(c.data.data(), c.data.size()), c.loads);
        if (!c.loads) {
            ExpectEmpty(m);
        }
    }
}

// Each test gets its own directory made by mkdtemp under /tmp as the bundle directory, removed
// with rm -rf afterwards.
class XbmModelFiles : public ::testing::Test {
protected:
    char dir[64] = "/tmp/xbm-test-XXXXXX";

    void SetUp() override {
        ASSERT_NE(mkdtemp(dir), nullptr);
        sys::SetBundleDirectory(dir);
    }
    void TearDown() override {
        sys::SetBundleDirectory(nullptr);
        std::string cmd = std::string("rm -rf ") + dir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Writes the bytes to a file in that directory and returns its full path; an empty vector
    // gives an empty file.
    std::string Write(const char* name, const std::vector<uint8_t>& data) {
        std::string path = std::string(dir) + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // fwrite is skipped for empty data, whose data() may be null.
        if (!data.empty()) {
            fwrite(data.data(), 1, data.size(), f);
        }
        fclose(f);
        return path;
    }
};

// Load checks only the first three ID bytes. A file shorter than three bytes or with a wrong one
// logs the wrong-header message. A right header over a bad body logs the bad-file message, and
// every line must name the file by its path.
TEST_F(XbmModelFiles, LoadChecksTheHeaderAndLogs) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool loads;
        const char* log;
    };
    std::vector<uint8_t> good = File(Square());
    std::vector<uint8_t> otherFourth = good;
    // Changing the fourth ID byte to 0xff must not stop the file from loading.
    otherFourth[3] = 0xff;
    std::vector<uint8_t> wrong = good;
    wrong[2] = 'N';
    std::vector<uint8_t> bad = good;
    bad.resize(bad.size() - 1);
    const Case cases[] = {
        {"good", good, true, nullptr},
        {"any fourth byte", otherFourth, true, nullptr},
        {"XBN", wrong, false, "me_CXBM::Wrong header."},
        {"two bytes", {'X', 'B'}, false, "me_CXBM::Wrong header."},
        {"empty file", {}, false, "me_CXBM::Wrong header."},
        {"header only", {'X', 'B', 'M', 0, 1}, false, "me_CXBM::Bad model file"},
        {"cut short", bad, false, "me_CXBM::Bad model file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("model.xbm", c.data);
        LogCapture log;
        me_CXBM m;
        m.Load("model.xbm");
        EXPECT_EQ(m.nObject, c.loads ? 1 : 0);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
            // Every line names the file.
            for (const std::string& line : log.lines) {
                EXPECT_NE(line.find("/model.xbm"), std::string::npos) << line;
            }
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }

    // A small file whose frames would take far more memory than the file.
    {
        const Obj o = Animated(70, 0, 5000);
        Bytes b;
        b.Header(1, o.frames - 1);
        o.Write(b);
        Write("model.xbm", b.b);
        LogCapture log;
        me_CXBM m;
        m.Load("model.xbm");
        ExpectEmpty(m);
        EXPECT_TRUE(log.Contains("me_CXBM::Bad model file"));
    }

    // Far bigger than any model: not read at all.
    {
        std::vector<uint8_t> huge = good;
        // 17u << 20 is 17 × 1,048,576 bytes: the good model followed by zeros.
        huge.resize(17u << 20);
        Write("model.xbm", huge);
        LogCapture log;
        me_CXBM m;
        m.Load("model.xbm");
        EXPECT_EQ(m.nObject, 0);
        EXPECT_TRUE(log.Contains("me_CXBM::Bad model file"));
    }

    me_CXBM m;
    Write("model.xbm", wrong);
    m.Load("model.xbm");
    EXPECT_EQ(memcmp(m.Header.ID, "XBN", 3), 0);  // the header bytes are kept
}

// Loading an absent name, or one that climbs out of the bundle with "..", logs the load-fail
// message and leaves the model empty. ReadBody on a path that no longer exists logs "loading
// fail." with that path. Each Load replaces the model before it.
TEST_F(XbmModelFiles, MissingOrVanishedFileLeavesTheModelEmpty) {
    {
        LogCapture log;
        me_CXBM m;
        m.Load("nothere.xbm");
        ExpectEmpty(m);
        EXPECT_TRUE(log.Contains("me_CXBM::load fail."));
    }
    {
        // A name that would leave the bundle is no file of it.
        LogCapture log;
        me_CXBM m;
        m.Load("../model.xbm");
        ExpectEmpty(m);
        EXPECT_TRUE(log.Contains("me_CXBM::load fail."));
    }
    {
        // Between the header check and the body read the file is gone.
        std::string path = Write("gone.xbm", File(Square()));
        // The file is removed before ReadBody opens it, so the open finds nothing even though the
        // file was there moments before.
        ASSERT_EQ(unlink(path.c_str()), 0);
        LogCapture log;
        me_CXBM m;
        EXPECT_FALSE(m.ReadBody(path.c_str()));
        ExpectEmpty(m);
        EXPECT_TRUE(log.Contains("loading fail. " + path));
    }
    {
        // Loading again replaces the earlier model.
        Write("a.xbm", File(Square()));
        Obj tri = Square();
        tri.posIdx.resize(3);
        tri.uvIdx.resize(3);
        Write("b.xbm", File(tri));
        me_CXBM m;
        m.Load("a.xbm");
        EXPECT_EQ(m.Object[0].nUnique, 4);
        m.Load("b.xbm");
        EXPECT_EQ(m.Object[0].nUnique, 3);
        // A failed load after good ones leaves the model empty rather than still holding b.xbm.
        m.Load("nothere.xbm");
        ExpectEmpty(m);
    }
}

}  // namespace
