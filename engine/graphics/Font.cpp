/*
 * Renders UTF-8 text with one cached texture per character sequence. GetChar reads the sequence
 * length from the lead byte and looks the bytes up in chars. On a miss it measures the sequence in
 * the system bold font, renders a Texture2D, and caches the result. DrawString lays the string out
 * through LayoutString, which calls GetChar for each character, and draws each quad as two
 * triangles. MeasureString measures the whole string in one call.
 */
#include "engine/graphics/Font.h"

#include <GLES/gl.h>

Font::Font(const std::string& familyName, int pointSize) : family(familyName), size(pointSize) {}

Font::~Font() {
    for (auto& entry : chars) {
        // Characters with no texture keep the null pointer from Char c = {}, and deleting null
        // does nothing.
        delete entry.second.texture;
    }
}

Font::Char Font::GetChar(const char* utf8, int* byteCount) {
    if (utf8 == nullptr) {
        utf8 = "";
    }
    const unsigned char lead = static_cast<unsigned char>(utf8[0]);
    int n = 0;
    // Counts the lead byte's leading one bits: 0xxxxxxx gives 0, 110xxxxx gives 2, 1110xxxx gives
    // 3. A stray continuation byte 10xxxxxx gives 1.
    while (n < 7 && (lead & (0x80u >> n)) != 0) {
        ++n;
    }
    if (n == 0) {
        n = 1;
    }
    if (byteCount != nullptr) {
        *byteCount = n;
    }

    Utf8 key = {};
    int keyLength = 0;
    // Stops at the text's terminator, so a sequence cut short by the end of the string is keyed by
    // the bytes it has. bytes[5] is never written, so strcmp always finds a zero.
    while (keyLength < n && keyLength < 5 && utf8[keyLength] != 0) {
        key.bytes[keyLength] = utf8[keyLength];
        ++keyLength;
    }
    auto found = chars.find(key);
    if (found != chars.end()) {
        return found->second;
    }

    // The glyph string is the whole sequence up to the text's end; longer than
    // the key only for 6- and 7-byte forms, which are not UTF-8 and measure zero.
    int glyphLength = keyLength;
    while (glyphLength < n && utf8[glyphLength] != 0) {
        ++glyphLength;
    }
    // Measures only this character's bytes, not the rest of the text.
    const TextExtent extent = MeasureSystemBoldText(utf8, static_cast<size_t>(glyphLength), size);
    Char c = {};
    // Negative extents are clamped to 0, which marks the character as empty.
    c.width = extent.width > 0 ? static_cast<uint32_t>(extent.width) : 0;
    c.height = extent.height > 0 ? static_cast<uint32_t>(extent.height) : 0;
    if (c.width > 0 && c.height > 0) {
        Texture2D* texture = new Texture2D;
        if (texture->initWithString(utf8, static_cast<size_t>(glyphLength),
                                    {extent.width, extent.height}, TextAlignment::Left,
                                    family.c_str(), size)) {
            c.name = texture->name();
            c.pixelsWide = static_cast<uint32_t>(texture->pixelsWide());
            c.pixelsHigh = static_cast<uint32_t>(texture->pixelsHigh());
            c.texture = texture;
        } else {
            // On failure the Char stays cached with name 0. It is not retried, but its width still
            // moves the pen.
            delete texture;
        }
    }
    // Empty and failed characters are cached too, so later lookups skip the measuring step.
    chars.emplace(key, c);
    return c;
}

Font::Measure Font::MeasureString(const std::string& text, float scale) {
    const char* bytes = text.c_str();
    const TextExtent extent = MeasureSystemBoldText(bytes, std::strlen(bytes), size);
    // The cast truncates: a width of 101 at scale 0.5 gives 50.
    return {static_cast<int32_t>(extent.width * scale),
            static_cast<int32_t>(extent.height * scale)};
}

void Font::DrawString(const std::string& text, int align, float x, float y, float textSize,
                      float maxHalfWidth) {
    // Straight-alpha blending for the text textures; the blend mode with GL_ONE is put back
    // afterwards for the drawing that follows.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    LayoutString(text, align, x, y, textSize, maxHalfWidth, [](const Char&, const Quad& q) {
        // Two triangles: left-top, left-bottom, right-bottom, then left-top, right-bottom,
        // right-top. The texture coordinates follow the same corner order.
        const GLfloat vertices[] = {q.left, q.top, 0, q.left,  q.bottom, 0, q.right, q.bottom, 0,
                                    q.left, q.top, 0, q.right, q.bottom, 0, q.right, q.top,    0};
        const GLfloat coordinates[] = {q.s0, q.t0, q.s0, q.t1, q.s1, q.t1,
                                       q.s0, q.t0, q.s1, q.t1, q.s1, q.t0};
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, q.texture);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    });
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
