#pragma once
#include <GLES/gl.h>

#include <cstdint>

#include "engine/graphics/Texture.h"

// Textures made from bundle images, remembered by file name so that loading
// a name twice shares one texture. Released by GL name; at refcount 0 the
// texture is deleted and the entry is free again.
struct TextureCacheEntry {
    char name[128];  // empty = free entry
    me_STexture texture;
    int32_t refcount;
};

constexpr int kTextureCacheSize = 512;
extern TextureCacheEntry g_TextureCache[kTextureCacheSize];

// The cached texture of that bundle file name, or a newly made one. An image
// the bundle does not hold gives an empty texture (TexID 0, size 0), which is
// cached too. Needs the GL context current.
me_STexture LoadTextureNamed(const char* imageName);
me_STexture LoadTexture(const char* imageName);
// Gives back one reference to the texture with that GL name.
void ReleaseTexture(GLuint texID);
