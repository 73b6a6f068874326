#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Triangle meshes for the generator's models, in the game's world frame:
// metres, y up, models facing +z. Triangles wind counter-clockwise seen from
// their front; texture v runs down from the image's top edge.
namespace gen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
Vec3 Normalized(Vec3 a);

// A rectangle of a texture in 0..1 coordinates (u0, v0 top-left).
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float U(float s) const { return u0 + (u1 - u0) * s; }  // s = 0 at the left edge
    float V(float t) const { return v0 + (v1 - v0) * t; }  // t = 0 at the top edge
};
// The rectangle of pixels (x, y, w, h) of a texture of size tw x th.
UvRect Px(float x, float y, float w, float h, float tw, float th);

struct Vertex {
    Vec3 p;
    float u = 0, v = 0;
};

struct Mesh {
    std::string name;
    std::string textureName;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> triangles;  // three per triangle

    uint32_t Add(Vec3 p, float u, float v);
    void Tri(const Vertex& a, const Vertex& b, const Vertex& c);
    // Corners in counter-clockwise order seen from the front.
    void Quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    // A rectangle around centre c spanned by half-axes su (left to right) and
    // sv (bottom to top) as seen from its front, textured with r.
    void Face(Vec3 c, Vec3 su, Vec3 sv, const UvRect& r);
    // Both sides of the rectangle, each showing r the right way round.
    void TwoSided(Vec3 c, Vec3 su, Vec3 sv, const UvRect& r);
    // Axis-aligned box from lo to hi; faces in the order +x, -x, +y, -y, +z, -z.
    // A face with an empty rectangle (u0 == u1) is left out.
    void Box(Vec3 lo, Vec3 hi, const UvRect faces[6]);
    void Box(Vec3 lo, Vec3 hi, const UvRect& all);
    // Upright cylinder (axis y) with `sides` faces, side texture wrapped once.
    void Cylinder(Vec3 base, float radius, float height, int sides, const UvRect& side,
                  const UvRect* top);
    // Appends another mesh moved by an offset after turning it by `degrees`
    // about y (the game's model turn).
    void Append(const Mesh& other, Vec3 offset = {}, float degrees = 0);
    // Mirrors x (and fixes the winding).
    void MirrorX();
};

}  // namespace gen
