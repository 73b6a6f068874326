#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Builds small model files in the XBM layout for tests: boxes and quads whose
// corners all take the texture at (u, 0.5), so a 1 × 1 texture colours the
// whole model and a 2 × 1 one tells two parts apart (u 0.25 and 0.75).
struct XbmFixture {
    std::vector<float> positions;    // x, y, z
    std::vector<int16_t> triangles;  // 0-based corners, front counter-clockwise
    std::vector<float> us;           // texture u of each triangle
    float texU = 0.5f;               // for the quads added next

    // A quad of four corners; `normal` picks which side is the front.
    void Quad(const float (&c)[4][3], const float (&normal)[3]) {
        const int16_t base = static_cast<int16_t>(positions.size() / 3);
        for (const auto& p : c) {
            positions.insert(positions.end(), {p[0], p[1], p[2]});
        }
        const float u[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
        const float v[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                            u[0] * v[1] - u[1] * v[0]};
        const bool ccw = n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] > 0.0f;
        const int16_t q[4] = {base, static_cast<int16_t>(base + 1), static_cast<int16_t>(base + 2),
                              static_cast<int16_t>(base + 3)};
        if (ccw) {
            triangles.insert(triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        } else {
            triangles.insert(triangles.end(), {q[0], q[2], q[1], q[0], q[3], q[2]});
        }
        us.insert(us.end(), {texU, texU});
    }

    // An axis-aligned box; inward turns its faces to the inside (a room).
    // openBack leaves out the −z face, for a box that continues another.
    void Box(float x0, float y0, float z0, float x1, float y1, float z1, bool inward = false,
             bool openBack = false) {
        const float s = inward ? -1.0f : 1.0f;
        Quad({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {s, 0, 0});
        Quad({{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, {-s, 0, 0});
        Quad({{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, s, 0});
        Quad({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, {0, -s, 0});
        Quad({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {0, 0, s});
        if (!openBack) {
            Quad({{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, {0, 0, -s});
        }
    }

    // The file bytes. The format stores each triangle with the opposite
    // winding of the one drawn.
    std::string Bytes() const {
        std::string out("XBM\0", 4);
        out.push_back(1);      // version
        out.push_back(1);      // one object
        Put<int32_t>(out, 0);  // one frame
        out.push_back(0);      // object name
        out.push_back(0);      // texture name
        Put<int32_t>(out, static_cast<int32_t>(positions.size() / 3));
        for (float f : positions) {
            Put<float>(out, f);
        }
        const int32_t n = static_cast<int32_t>(triangles.size() / 3);
        Put<int32_t>(out, n);  // one texture corner per triangle
        for (float tu : us) {
            Put<float>(out, tu);
            Put<float>(out, 0.5f);
        }
        Put<int32_t>(out, n);
        for (int32_t t = 0; t < n; ++t) {
            const int16_t* c = &triangles[3 * t];
            for (int16_t i : {c[0], c[2], c[1]}) {
                Put<int16_t>(out, static_cast<int16_t>(i + 1));
            }
        }
        for (int32_t t = 0; t < n; ++t) {
            for (int k = 0; k < 3; ++k) {
                Put<int16_t>(out, static_cast<int16_t>(t + 1));
            }
        }
        return out;
    }

private:
    template <typename T>
    static void Put(std::string& out, T value) {
        const char* p = reinterpret_cast<const char*>(&value);
        out.append(p, sizeof value);
    }
};
