#pragma once

// A point or direction in world space, metres. Left undefined until set.
struct Vector3 {
    float x;
    float y;
    float z;

    void Set(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }
};
