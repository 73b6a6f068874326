#include "platform/Screenshot.h"

#include <GLES/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <vector>

#include "engine/system/Log.h"

bool WritePng(const char* path, int width, int height, const unsigned char* rgba) {
    if (!path || !rgba || width <= 0 || height <= 0) {
        return false;
    }
    if (!stbi_write_png(path, width, height, 4, rgba, width * 4)) {
        sys::Log("Cannot write %s", path);
        return false;
    }
    return true;
}

bool WriteScreenshot(const char* path, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top.
    std::vector<unsigned char> row(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        memcpy(row.data(), &pixels[top * rowBytes], rowBytes);
        memcpy(&pixels[top * rowBytes], &pixels[bottom * rowBytes], rowBytes);
        memcpy(&pixels[bottom * rowBytes], row.data(), rowBytes);
    }
    return WritePng(path, width, height, pixels.data());
}
