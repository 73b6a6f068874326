/*
 * Loads bundle images into GL textures and shares them by file name through the fixed
 * g_TextureCache table. LoadTextureNamed looks a name up, makes the texture on a miss and stores
 * it in the first free entry with one reference. ReleaseTexture finds the entry by GL name and
 * counts a reference down; at zero it deletes the texture and frees the entry. An entry is free
 * while its name is empty.
 */
#include "engine/graphics/TextureCache.h"

#include <cstring>

#include "engine/graphics/ImageDecoder.h"
#include "engine/system/Log.h"
#include "engine/system/ResourcePath.h"

TextureCacheEntry g_TextureCache[kTextureCacheSize];

namespace {

// Decodes the image and uploads it at its own size as RGBA bytes, leaving the new texture bound
// and 2D texturing enabled. Without a path or a decodable image it returns a default me_STexture.
me_STexture MakeTexture(const char* imageName) {
    me_STexture texture;
    const char* path = GetResourcePath(imageName, nullptr);
    if (!path) {
        sys::Log("Image %s is not in the bundle", imageName);
        return texture;
    }
    DecodedImage image;
    if (!DecodeImageFile(path, &image)) {
        return texture;
    }
    texture.Width = image.width;
    texture.Height = image.height;
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.TexID = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels);
    // An upload error is only logged: the texture keeps its GL name and is returned.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        sys::Log("Texture %s (%dx%d) could not be uploaded (%x)", imageName, image.width,
                 image.height, error);
    }
    FreeDecodedImage(&image);
    glEnable(GL_TEXTURE_2D);
    return texture;
}

}  // namespace

me_STexture LoadTextureNamed(const char* imageName) {
    // An empty name would match a free entry.
    if (!imageName || !*imageName) {
        return me_STexture();
    }
    for (TextureCacheEntry& entry : g_TextureCache) {
        if (strcmp(entry.name, imageName) == 0) {
            ++entry.refcount;
            return entry.texture;
        }
    }
    me_STexture texture = MakeTexture(imageName);
    const size_t length = strlen(imageName);
    // A name that does not fit the 128-byte field with its NUL is returned uncached, so each load
    // of it makes another texture.
    if (length >= sizeof g_TextureCache[0].name) {
        sys::Log("Texture name %.32s... is too long to cache", imageName);
        return texture;
    }
    for (TextureCacheEntry& entry : g_TextureCache) {
        if (entry.name[0] == 0) {
            memcpy(entry.name, imageName, length + 1);
            entry.texture = texture;
            entry.refcount = 1;
            return texture;
        }
    }
    // With all 512 entries taken, the texture is returned without an entry.
    return texture;
}

me_STexture LoadTexture(const char* imageName) {
    return LoadTextureNamed(imageName);
}

void ReleaseTexture(GLuint texID) {
    if (texID == 0) {
        return;
    }
    for (TextureCacheEntry& entry : g_TextureCache) {
        if (entry.texture.TexID == texID) {
            if (--entry.refcount == 0) {
                glDeleteTextures(1, &texID);
                entry.texture.TexID = 0;
                entry.name[0] = 0;
            }
            return;
        }
    }
}
