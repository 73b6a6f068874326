#pragma once
#include <cstdint>

#include "engine/graphics/Vector3.h"

// A complete 3D view: eye, up and target, a perspective projection and a
// viewport in framebuffer pixels (origin bottom left). Set once when the
// pixel size is known; afterwards the scenes move pos, up and lookAt and call
// Apply every frame they draw through it.
struct Camera {
    Vector3 pos;
    Vector3 up;
    Vector3 lookAt;
    float fieldOfView;  // vertical, degrees
    float aspectRatio;  // width / height
    float near;
    // Distance the orbiting and chasing views keep from their target; Apply
    // does not use it.
    float mulFactor;
    float far;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;

    // Stores viewport, projection and mulFactor, and stands the camera at
    // height posY on the y axis, y up, looking along -z at height lookAtY.
    void Set(int x, int y, int width, int height, float fieldOfView, float aspectRatio, float near,
             float far, float posY, float lookAtY, float mulFactor);
    // Viewport, projection, then the view matrix; leaves the model-view matrix
    // current so that models can be pushed on top of it.
    void Apply();

    Vector3& GetPos() { return pos; }
    Vector3& GetUp() { return up; }
    Vector3& GetLookAt() { return lookAt; }
};

// Loads a perspective projection into the projection matrix.
void SetPerspective(double fovyDegrees, double aspect, double zNear, double zFar);
// Loads the view matrix of an eye looking at a centre into the model-view
// matrix. Degenerate vectors (eye on the centre, up along the view) give zero
// rows instead of a division by zero.
void SetLookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
               float upX, float upY, float upZ);
