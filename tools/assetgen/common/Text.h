#pragma once

#include <string>

#include "tools/assetgen/common/Image.h"

// Text baked into pictures with FreeType from a free font of the system.
namespace gen {

enum class Align { Left, Center, Right };

class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads a font file; false when it cannot be read.
    bool Load(const std::string& path);
    bool loaded() const { return face_ != nullptr; }

    // Width in pixels of a UTF-8 text at a pixel size (em size).
    float Measure(const std::string& text, float size) const;
    // Height of capital letters at a pixel size.
    float CapHeight(float size) const;
    // Largest size <= maxSize at which the text fits maxWidth.
    float FitSize(const std::string& text, float maxSize, float maxWidth) const;

    // Draws text with its baseline at y; x is the left, centre or right end.
    void Draw(Image& dst, const std::string& text, float x, float baselineY, float size, Color c,
              Align align = Align::Left) const;
    // Draws text with its capitals vertically centred on cy.
    void DrawCentered(Image& dst, const std::string& text, float x, float cy, float size, Color c,
                      Align align = Align::Center) const;
    // The text as a tight image (coverage times colour). originX/originY give
    // where the pen start and baseline sit inside the image.
    Image Render(const std::string& text, float size, Color c, int* originX = nullptr,
                 int* originY = nullptr) const;

private:
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
};

// Path of a font file found under the system font folders by file name
// (e.g. "LiberationSans-Bold.ttf"); empty when there is none.
std::string FindFontFile(const std::string& fileName);

// The generator's bold sans (Liberation Sans Bold, falling back to DejaVu Sans
// Bold); loaded once. Check loaded() before use.
const Font& BoldFont();
// Regular weight of the same family.
const Font& RegularFont();

}  // namespace gen
