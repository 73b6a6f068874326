#pragma once
#include <cstdint>

#include "engine/graphics/XbmModel.h"

// Where a model instance is drawn: the affine matrix that the GL calls
// translate, rotate and scale compose (each one multiplied on the right),
// kept in double precision, and the largest factor by which it stretches any
// direction.
struct ModelPlacement {
    double m[3][4];  // rows of the upper 3 x 4 part; the fourth row is 0, 0, 0, 1
    double stretch;

    static ModelPlacement At(float x, float y, float z);
    ModelPlacement& Translate(float x, float y, float z);
    // `degrees` about the axis (x, y, z), as glRotatef turns.
    ModelPlacement& Rotate(float degrees, float x, float y, float z);
    ModelPlacement& Scale(float x, float y, float z);
};

// The six clipping planes of a view in world space, taken from the view's
// own projection and view matrices, so that everything a draw through it can
// reach lies on the inner side of every plane.
struct ViewVolume {
    double planes[6][4];
    int32_t count = 0;  // planes in use; none means nothing is ruled out

    // From column-major matrices as GL keeps them.
    void Load(const float projection[16], const float modelview[16]);
    // From the matrices currently loaded in GL.
    void LoadFromGl();
    void Clear() { count = 0; }

    // False only when the model's sphere, placed, lies wholly outside one
    // plane: then no vertex of it survives clipping and the draw reaches no
    // pixel. An empty model or an unknown bound is never ruled out.
    bool MayShow(const ModelBounds& bounds, const ModelPlacement& at) const;
};
