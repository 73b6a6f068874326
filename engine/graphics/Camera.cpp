/*
 * Sets up the fixed-function GL camera. Set stores the viewport, the projection parameters and a
 * starting eye, up and target. Apply sets the viewport, then loads the projection matrix with
 * SetPerspective, then the view matrix with SetLookAt. Because SetLookAt runs last, the model-view
 * matrix stays current for the model draws that follow.
 */
#include "engine/graphics/Camera.h"

#include <GLES/gl.h>

#include <cmath>

void Camera::Set(int vx, int vy, int vwidth, int vheight, float fov, float aspect, float zNear,
                 float zFar, float posY, float lookAtY, float mul) {
    x = vx;
    y = vy;
    width = vwidth;
    height = vheight;
    fieldOfView = fov;
    aspectRatio = aspect;
    near = zNear;
    far = zFar;
    mulFactor = mul;
    pos.Set(0.0f, posY, 0.0f);
    up.Set(0.0f, 1.0f, 0.0f);
    // The target sits one unit along -z, so the view looks down -z and tilts by the difference
    // between lookAtY and posY.
    lookAt.Set(0.0f, lookAtY, -1.0f);
}

void Camera::Apply() {
    glViewport(x, y, width, height);
    SetPerspective(fieldOfView, aspectRatio, near, far);
    SetLookAt(pos.x, pos.y, pos.z, lookAt.x, lookAt.y, lookAt.z, up.x, up.y, up.z);
}

void SetPerspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // fovy * pi / 360 is half the vertical angle in radians. For fov 60 and near 1, ymax =
    // tan(30°) ≈ 0.577.
    const double ymax = zNear * tan(fovyDegrees * 3.141592653589793 / 360.0);
    const double ymin = -ymax;
    // The horizontal half-extent is the vertical one scaled by aspect, so pixels stay square.
    const double xmin = ymin * aspect;
    const double xmax = ymax * aspect;
    glFrustumf(static_cast<float>(xmin), static_cast<float>(xmax), static_cast<float>(ymin),
               static_cast<float>(ymax), static_cast<float>(zNear), static_cast<float>(zFar));
}

void SetLookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
               float upX, float upY, float upZ) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Backward vector, from the centre to the eye.
    float bx = eyeX - centreX;
    float by = eyeY - centreY;
    float bz = eyeZ - centreZ;
    float length = sqrtf(by * by + bx * bx + bz * bz);
    // A zero length leaves the vector as zeros instead of dividing by zero.
    if (length != 0.0f) {
        bx /= length;
        by /= length;
        bz /= length;
    }

    // Side = up x backward; true up = backward x side, from side before it
    // is normalised.
    float sx = upY * bz - upZ * by;
    float sy = upZ * bx - upX * bz;
    float sz = upX * by - upY * bx;
    // True up is taken from the side vector before it is normalised. Only its direction matters,
    // because it is normalised afterwards.
    float ux = by * sz - bz * sy;
    float uy = bz * sx - bx * sz;
    float uz = bx * sy - by * sx;

    length = sqrtf(sx * sx + sy * sy + sz * sz);
    if (length != 0.0f) {
        sx /= length;
        sy /= length;
        sz /= length;
    }
    length = sqrtf(ux * ux + uy * uy + uz * uz);
    if (length != 0.0f) {
        ux /= length;
        uy /= length;
        uz /= length;
    }

    // Column-major layout: side, up and backward fill the rows of the rotation, so the matrix is
    // the inverse (transpose) of the camera basis.
    const GLfloat m[16] = {sx, ux, bx, 0.0f, sy,   uy,   by,   0.0f,
                           sz, uz, bz, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    glMultMatrixf(m);
    // This multiplies after the rotation, so points are moved relative to the eye first and then
    // rotated.
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}
