#include "engine/graphics/ViewVolume.h"

#include <GLES/gl.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// GL transforms in single precision; a sphere this much larger than the
// exact one stays clear of the rounding in world coordinates of a few
// kilometres.
constexpr double kMarginMetres = 0.05;
constexpr double kMarginShare = 1e-4;

constexpr double kSides[2] = {1.0, -1.0};

// this = this * b, both affine.
void MultiplyRight(double m[3][4], const double b[3][4]) {
    double r[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = m[i][0] * b[0][j] + m[i][1] * b[1][j] + m[i][2] * b[2][j];
        }
        r[i][3] += m[i][3];
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = r[i][j];
        }
    }
}

}  // namespace

ModelPlacement ModelPlacement::At(float x, float y, float z) {
    return ModelPlacement{{{1.0, 0.0, 0.0, x}, {0.0, 1.0, 0.0, y}, {0.0, 0.0, 1.0, z}}, 1.0};
}

ModelPlacement& ModelPlacement::Translate(float x, float y, float z) {
    for (int i = 0; i < 3; ++i) {
        m[i][3] += m[i][0] * x + m[i][1] * y + m[i][2] * z;
    }
    return *this;
}

ModelPlacement& ModelPlacement::Rotate(float degrees, float ax, float ay, float az) {
    // The scenes turn about y and spin wheels about x: columns mixed in place.
    const bool aboutY = ax == 0.0f && ay == 1.0f && az == 0.0f;
    const bool aboutX = ax == 1.0f && ay == 0.0f && az == 0.0f;
    if (aboutY || aboutX) {
        const double a = double(degrees) * kPi / 180.0;
        const double c = cos(a), s = sin(a);
        // Column u becomes c u - s v and column v becomes s u + c v: u, v are
        // x, z about y and z, y about x.
        const int u = aboutY ? 0 : 2, v = aboutY ? 2 : 1;
        for (int i = 0; i < 3; ++i) {
            const double mu = m[i][u], mv = m[i][v];
            m[i][u] = c * mu - s * mv;
            m[i][v] = s * mu + c * mv;
        }
        return *this;
    }
    double x = ax, y = ay, z = az;
    const double length = sqrt(x * x + y * y + z * z);
    if (length == 0.0) {
        return *this;  // GL turns about no axis as no turn
    }
    x /= length;
    y /= length;
    z /= length;
    const double a = double(degrees) * kPi / 180.0;
    const double c = cos(a), s = sin(a), k = 1.0 - c;
    const double r[3][4] = {
        {x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0.0},
        {y * x * k + z * s, y * y * k + c, y * z * k - x * s, 0.0},
        {x * z * k - y * s, y * z * k + x * s, z * z * k + c, 0.0},
    };
    MultiplyRight(m, r);
    return *this;
}

ModelPlacement& ModelPlacement::Scale(float x, float y, float z) {
    for (int i = 0; i < 3; ++i) {
        m[i][0] *= x;
        m[i][1] *= y;
        m[i][2] *= z;
    }
    const double largest = fmax(fabs(double(x)), fmax(fabs(double(y)), fabs(double(z))));
    // fmax passes over a NaN; an unknown factor may stretch without end.
    stretch *= std::isfinite(x) && std::isfinite(y) && std::isfinite(z) ? largest : INFINITY;
    return *this;
}

void ViewVolume::Load(const float projection[16], const float modelview[16]) {
    // clip = P × V; row r of it, column c, is clip[c * 4 + r].
    double clip[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += double(projection[k * 4 + r]) * double(modelview[c * 4 + k]);
            }
            clip[c * 4 + r] = sum;
        }
    }
    // Inside is -w <= x, y, z <= w: the planes w + row and w - row.
    count = 0;
    for (int row = 0; row < 3; ++row) {
        for (const double sign : kSides) {
            double p[4];
            for (int c = 0; c < 4; ++c) {
                p[c] = clip[c * 4 + 3] + sign * clip[c * 4 + row];
            }
            const double length = sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // A degenerate view (eye on its target) rules nothing out.
            if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(p[3])) {
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                planes[count][c] = p[c] / length;
            }
            ++count;
        }
    }
}

void ViewVolume::LoadFromGl() {
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    Load(projection, modelview);
}

bool ViewVolume::MayShow(const ModelBounds& bounds, const ModelPlacement& at) const {
    if (!(bounds.radius >= 0.0f)) {
        return true;
    }
    double centre[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = at.m[i][0] * bounds.centre[0] + at.m[i][1] * bounds.centre[1] +
                    at.m[i][2] * bounds.centre[2] + at.m[i][3];
    }
    const double r = double(bounds.radius) * at.stretch;
    const double reach = r + kMarginShare * r + kMarginMetres;
    for (int i = 0; i < count; ++i) {
        const double* p = planes[i];
        const double d = p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3];
        // Written so that a NaN anywhere keeps the model drawn.
        if (d < -reach) {
            return false;
        }
    }
    return true;
}
