/*
 * Turns a rectangle of the bound GL framebuffer into a PNG file. WriteScreenshot reads the
 * rectangle back, reorders its rows top first and hands the buffer to WritePng. WritePng encodes
 * it in memory and writes the whole file in one call, so a failed write is reported.
 */
#include "platform/Screenshot.h"

#include <GLES/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/Log.h"
#include "platform/FileWrite.h"
#include "platform/TerminalText.h"

bool WritePng(const char* path, int width, int height, const unsigned char* rgba) {
    if (!path || !rgba || width <= 0 || height <= 0) {
        return false;
    }
    // Encoded in memory first: the encoder's own file writing ignores a
    // failed write, which would pass a full disk off as a written shot.
    std::vector<unsigned char> png;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Each piece the encoder passes over is appended to the buffer in order.
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4)) {
        sys::Log("screenshot: cannot encode %s", TerminalText(path).c_str());
        return false;
    }
    std::string error;
    if (!WriteWholeFile(path, png.data(), png.size(), &error)) {
        sys::Log("screenshot: cannot write %s: %s", TerminalText(path).c_str(), error.c_str());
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
    // Rows are packed with no padding, so row r starts at r * rowBytes in the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom to top.
    std::vector<unsigned char> row(rowBytes);
    // Rows are swapped from both ends toward the middle. With height 5, rows 0 and 4 swap, then
    // rows 1 and 3, and row 2 stays in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        memcpy(row.data(), &pixels[top * rowBytes], rowBytes);
        memcpy(&pixels[top * rowBytes], &pixels[bottom * rowBytes], rowBytes);
        memcpy(&pixels[bottom * rowBytes], row.data(), rowBytes);
    }
    return WritePng(path, width, height, pixels.data());
}
