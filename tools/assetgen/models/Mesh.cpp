/*
 * Builds triangle meshes from simple primitives. Box and Cylinder break into Face and Quad calls,
 * and those reach Tri or Quad, which always push fresh vertices through Add. No vertex is ever
 * shared between calls, so each face keeps its own texture coordinates. Append copies another mesh
 * in after turning it about y and then offsetting it. MirrorX reflects the whole mesh in place.
 */
#include "tools/assetgen/models/Mesh.h"

#include <cmath>

namespace gen {

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Normalized(Vec3 a) {
    const float l = std::sqrt(Dot(a, a));
    // A zero-length vector comes back unchanged instead of dividing by zero.
    return l > 0 ? a * (1.0f / l) : a;
}

// For example, Px(32, 0, 32, 64, 128, 64) gives {0.25, 0, 0.5, 1}.
UvRect Px(float x, float y, float w, float h, float tw, float th) {
    return {x / tw, y / th, (x + w) / tw, (y + h) / th};
}

uint32_t Mesh::Add(Vec3 p, float u, float v) {
    vertices.push_back({p, u, v});
    return static_cast<uint32_t>(vertices.size() - 1);
}

void Mesh::Tri(const Vertex& a, const Vertex& b, const Vertex& c) {
    triangles.push_back(Add(a.p, a.u, a.v));
    triangles.push_back(Add(b.p, b.u, b.v));
    triangles.push_back(Add(c.p, c.u, c.v));
}

void Mesh::Quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const uint32_t i = Add(a.p, a.u, a.v), j = Add(b.p, b.u, b.v), k = Add(c.p, c.u, c.v),
                   l = Add(d.p, d.u, d.v);
    // The quad splits along the a–c diagonal into (a, b, c) and (a, c, d), so both halves keep the
    // corners' winding.
    triangles.insert(triangles.end(), {i, j, k, i, k, l});
}

void Mesh::Face(Vec3 c, Vec3 su, Vec3 sv, const UvRect& r) {
    // The bottom corners take v1 and the top corners v0, because v runs down the image; +sv
    // therefore shows the texture's top edge.
    Quad({c - su - sv, r.u0, r.v1}, {c + su - sv, r.u1, r.v1}, {c + su + sv, r.u1, r.v0},
         {c - su + sv, r.u0, r.v0});
}

void Mesh::TwoSided(Vec3 c, Vec3 su, Vec3 sv, const UvRect& r) {
    Face(c, su, sv, r);
    // Negating su reverses the corner order, so the back copy winds counter-clockwise when seen
    // from behind and its texture still reads left to right.
    Face(c, su * -1.0f, sv, r);
}

void Mesh::Box(Vec3 lo, Vec3 hi, const UvRect faces[6]) {
    const Vec3 c = (lo + hi) * 0.5f;
    const Vec3 h = (hi - lo) * 0.5f;
    const Vec3 X{h.x, 0, 0}, Y{0, h.y, 0}, Z{0, 0, h.z};
    const Vec3 centres[6] = {c + X, c - X, c + Y, c - Y, c + Z, c - Z};
    // Each face's su × sv points outward. For +x, Cross(-Z, Y) gives +x; for -x, Cross(Z, Y) gives
    // -x.
    const Vec3 us[6] = {Z * -1, Z, X, X, X, X * -1};
    const Vec3 vs[6] = {Y, Y, Z * -1, Z, Y, Y};
    for (int f = 0; f < 6; ++f) {
        if (faces[f].u0 != faces[f].u1) {
            Face(centres[f], us[f], vs[f], faces[f]);
        }
    }
}

void Mesh::Box(Vec3 lo, Vec3 hi, const UvRect& all) {
    const UvRect faces[6] = {all, all, all, all, all, all};
    Box(lo, hi, faces);
}

void Mesh::Cylinder(Vec3 base, float radius, float height, int sides, const UvRect& side,
                    const UvRect* top) {
    const float kTau = 6.28318531f;
    for (int i = 0; i < sides; ++i) {
        // The angle runs from +z toward +x; sides <= 0 adds nothing.
        const float a0 = kTau * i / sides, a1 = kTau * (i + 1) / sides;
        const Vec3 p0 = base + Vec3{radius * std::sin(a0), 0, radius * std::cos(a0)};
        const Vec3 p1 = base + Vec3{radius * std::sin(a1), 0, radius * std::cos(a1)};
        const Vec3 up{0, height, 0};
        // s goes from 0 to 1 around the cylinder, so the seam at angle 0 has two vertices, with s
        // 0 and s 1.
        const float s0 = float(i) / sides, s1 = float(i + 1) / sides;
        Quad({p0, side.U(s0), side.v1}, {p1, side.U(s1), side.v1}, {p1 + up, side.U(s1), side.v0},
             {p0 + up, side.U(s0), side.v0});
        if (top) {
            const Vec3 c = base + up;
            // The cap is a fan from the centre that maps the circle onto the top rectangle; the +z
            // rim point lands at the rectangle's top-centre.
            Tri({c, top->U(0.5f), top->V(0.5f)},
                {p0 + up, top->U(0.5f + 0.5f * std::sin(a0)), top->V(0.5f - 0.5f * std::cos(a0))},
                {p1 + up, top->U(0.5f + 0.5f * std::sin(a1)), top->V(0.5f - 0.5f * std::cos(a1))});
        }
    }
}

void Mesh::Append(const Mesh& other, Vec3 offset, float degrees) {
    const float a = degrees * 0.0174532925f;
    const float c = std::cos(a), s = std::sin(a);
    // Indices copied from other are shifted past the vertices already here.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    for (const Vertex& v : other.vertices) {
        // This turns about y before the offset is added; at 90 degrees, (1, 0, 0) becomes (0, 0,
        // -1).
        const Vec3 p{v.p.x * c + v.p.z * s, v.p.y, -v.p.x * s + v.p.z * c};
        vertices.push_back({p + offset, v.u, v.v});
    }
    for (uint32_t i : other.triangles) {
        triangles.push_back(base + i);
    }
}

void Mesh::MirrorX() {
    for (Vertex& v : vertices) {
        v.p.x = -v.p.x;
    }
    // Reflection reverses each triangle's winding, so swapping two corners restores
    // counter-clockwise order.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::swap(triangles[t + 1], triangles[t + 2]);
    }
}

}  // namespace gen
