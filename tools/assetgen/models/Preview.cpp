/*
 * Draws a scene of textured instances into an image with a software rasterizer. Place puts each
 * vertex into the world. The vertex is then expressed in a camera frame that looks from eye to
 * target and clipped at the near plane. Each surviving triangle is culled if it faces away and
 * then filled pixel by pixel against a shared depth buffer. Texels are looked up with
 * perspective-correct interpolation, and nearly transparent ones are dropped as cutouts.
 */
#include "tools/assetgen/models/Preview.h"

#include <algorithm>
#include <cmath>

namespace gen {
namespace {

struct Clip {
    float x, y, z, w, u, v;
};

Clip Lerp(const Clip& a, const Clip& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// The order is spin about x, then scale, then offset, then turn about y, then position; the offset
// is therefore turned along with the model.
Vec3 Place(const Instance& in, Vec3 p) {
    const float s = in.spinDegrees * 0.0174532925f;
    p = {p.x, p.y * std::cos(s) - p.z * std::sin(s), p.y * std::sin(s) + p.z * std::cos(s)};
    p = {p.x * in.scale.x, p.y * in.scale.y, p.z * in.scale.z};
    const float a = in.turnDegrees * 0.0174532925f, c = std::cos(a), sn = std::sin(a);
    Vec3 q = in.offset + p;
    q = {q.x * c + q.z * sn, q.y, -q.x * sn + q.z * c};
    return q + in.position;
}

}  // namespace

Image RenderPreview(const std::vector<Instance>& scene, const View& view, int W, int H) {
    Image img(W, H, view.background);
    // Depth holds camera-space distance per pixel and starts far away, so the first texel drawn
    // anywhere always passes.
    std::vector<float> depth(size_t(W) * H, 1e30f);
    const Vec3 f = Normalized(view.target - view.eye);
    const Vec3 r = Normalized(Cross(f, {0, 1, 0}));
    const Vec3 u = Cross(r, f);
    // At a 90-degree field of view focal is 1, so a point 45 degrees above the axis reaches the
    // top edge; the angle is vertical, and x is divided by aspect.
    const float focal = 1.0f / std::tan(view.fovDegrees * 0.5f * 0.0174532925f);
    const float aspect = float(W) / H;
    for (const Instance& in : scene) {
        const Mesh& m = *in.mesh;
        const Image& tex = *in.texture;
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            Clip c[3];
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = m.vertices[m.triangles[t + k]];
                const Vec3 p = Place(in, v.p) - view.eye;
                const float cz = Dot(p, f);
                // w keeps the forward distance so that dividing by it later gives the perspective
                // projection.
                c[k] = {Dot(p, r) * focal / aspect, Dot(p, u) * focal, cz, cz, v.u, v.v};
            }
            // Clip against the near plane.
            Clip poly[4];
            // Each edge adds its start if that is in front and adds the crossing point if it
            // crosses the plane. One vertex behind yields 4 points, two behind yield 3, and three
            // behind yield 0, which the fan loop then skips.
            int n = 0;
            for (int k = 0; k < 3; ++k) {
                const Clip& a = c[k];
                const Clip& b = c[(k + 1) % 3];
                const bool ain = a.w >= view.nearPlane, bin = b.w >= view.nearPlane;
                if (ain) {
                    poly[n++] = a;
                }
                if (ain != bin) {
                    poly[n++] = Lerp(a, b, (view.nearPlane - a.w) / (b.w - a.w));
                }
            }
            // The clipped polygon is drawn as a fan from its first point.
            for (int k = 1; k + 1 < n; ++k) {
                const Clip* tri[3] = {&poly[0], &poly[k], &poly[k + 1]};
                float sx[3], sy[3], iw[3];
                for (int j = 0; j < 3; ++j) {
                    iw[j] = 1.0f / tri[j]->w;
                    sx[j] = (tri[j]->x * iw[j] * 0.5f + 0.5f) * W;
                    // Screen y is flipped because image rows run downward.
                    sy[j] = (0.5f - tri[j]->y * iw[j] * 0.5f) * H;
                }
                const float area =
                    (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
                // Zero-area triangles are skipped here as well.
                if (area >= 0) {
                    continue;  // clockwise on screen (y down): a back face
                }
                const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
                const int x1 = std::min(W - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
                const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
                const int y1 = std::min(H - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
                for (int y = y0; y <= y1; ++y) {
                    for (int x = x0; x <= x1; ++x) {
                        const float px = x + 0.5f, py = y + 0.5f;
                        float b[3];
                        for (int j = 0; j < 3; ++j) {
                            const int a1 = (j + 1) % 3, a2 = (j + 2) % 3;
                            // Dividing by the negative area makes all three weights non-negative
                            // inside the triangle.
                            b[j] = ((sx[a2] - sx[a1]) * (py - sy[a1]) -
                                    (sy[a2] - sy[a1]) * (px - sx[a1])) /
                                   area;
                        }
                        if (b[0] < 0 || b[1] < 0 || b[2] < 0) {
                            continue;
                        }
                        // 1/w varies linearly across the screen, so its reciprocal gives the true
                        // depth; u/w and v/w are interpolated the same way and then multiplied by
                        // z.
                        const float w = b[0] * iw[0] + b[1] * iw[1] + b[2] * iw[2];
                        const float z = 1.0f / w;
                        float& d = depth[size_t(y) * W + x];
                        // On equal depth the texel drawn earlier stays.
                        if (z >= d) {
                            continue;
                        }
                        const float tu = (b[0] * tri[0]->u * iw[0] + b[1] * tri[1]->u * iw[1] +
                                          b[2] * tri[2]->u * iw[2]) *
                                         z;
                        const float tv = (b[0] * tri[0]->v * iw[0] + b[1] * tri[1]->v * iw[1] +
                                          b[2] * tri[2]->v * iw[2]) *
                                         z;
                        // Clamping keeps u = 1 on the last texel column; coordinates are not
                        // wrapped.
                        const int ix = std::clamp(int(tu * tex.width()), 0, tex.width() - 1);
                        const int iy = std::clamp(int(tv * tex.height()), 0, tex.height() - 1);
                        const Color col = tex.Get(ix, iy);
                        // Skipped texels leave the depth untouched, so whatever lies behind a
                        // cutout can still show.
                        if (col.a < 0.05f) {
                            continue;
                        }
                        img.Blend(x, y, col, 1.0f);
                        d = z;
                    }
                }
            }
        }
    }
    return img;
}

}  // namespace gen
