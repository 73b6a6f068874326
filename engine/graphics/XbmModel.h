#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/graphics/Texture.h"

// The first bytes of a model file.
struct me_SXBMHeader {
    char ID[4];  // "XBM" and one byte that nobody looks at
    uint8_t Version;
};

// One object of a model, its corners already unwelded into one vertex list.
struct me_SXBMObject {
    char name[80];
    int32_t nUnique;
    float* positions;  // nFrame blocks of nUnique x, y, z
    float* texCoords;  // nUnique u, v (v measured from the top of the image)
    int32_t nIndex;
    uint16_t* indices;    // three per triangle, counter-clockwise seen from the front
    me_STexture texture;  // never loaded by the reader; the renderer binds its own
    char textureName[256];

    me_SXBMObject();
};

// A sphere, in model space, around every corner of every frame of the drawn
// object; radius < 0 when the model draws nothing.
struct ModelBounds {
    float centre[3];
    float radius;
};

// A model read from a ".xbm" file of the bundle. Empty (no objects) until a
// file loads, and empty again after any file that is not a well-formed model.
struct me_CXBM {
    me_SXBMHeader Header;
    uint8_t nObject;
    me_SXBMObject* Object;
    int32_t nFrame;
    // Computed once when the file loads, for the renderer's view test.
    ModelBounds bounds;

    me_CXBM();
    ~me_CXBM();
    me_CXBM(const me_CXBM&) = delete;
    me_CXBM& operator=(const me_CXBM&) = delete;

    // Reads the bundle file `fileName` (with its extension, e.g. "car00.xbm").
    void Load(const char* fileName);
    // Reads the whole model at `path`; false (and an empty model) when the file
    // cannot be read or is not a well-formed model.
    bool ReadBody(const char* path);
    // The same from bytes in memory.
    bool ReadBody(const uint8_t* data, size_t size);

    // Points the GL vertex and texture-coordinate arrays at object 0, frame 0.
    void BindArrays();
    // Draws object 0 with the arrays bound by BindArrays.
    void Draw();

    // Frees every object; the model is empty afterwards.
    void Clear();
};

// Corners per model object are indexed with 16 bits.
constexpr int32_t kXbmMaxUnique = 65536;
// The most corner positions (frames x unique corners) one object may hold: 16
// frames of the largest object, 12 MB. The bundle's models have one frame of
// at most a few thousand corners.
constexpr int64_t kXbmMaxFrameCorners = 16 * int64_t(kXbmMaxUnique);
// The most bytes the arrays of one model may take, all objects together.
constexpr int64_t kXbmMaxModelBytes = 32 << 20;
