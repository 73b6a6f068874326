#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Font;
struct Texture2D;

// GL ES 1 drawing of the overlay on the logical screen (y down): flat
// rectangles, text in the game's font and pictures from the bundle.
namespace overlaydraw {

struct Color {
    float r, g, b, a;
};

// Sets up 2D drawing over whatever the game frame left bound.
void Begin(float logicalWidth, float logicalHeight, int pixelWidth, int pixelHeight);
// Leaves the state the game's 2D screens expect.
void End();
void Rect(float x, float y, float w, float h, Color color);
void Frame(float x, float y, float w, float h, Color color);
// align 0 centres on x, -1 starts at x; y is the vertical centre.
void Text(Font& font, const std::string& text, float x, float y, float size, float maxHalfWidth,
          Color color, int align = 0);
// A picture loaded for one GL context, with the part of it that is not
// transparent (as fractions of its width and height).
struct CachedPicture {
    std::unique_ptr<Texture2D> texture;
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};
// Pictures loaded for one GL context; released with it.
struct PictureCache {
    PictureCache();
    ~PictureCache();
    std::map<std::string, CachedPicture> textures;
};

// A rectangle of a picture's pixels: top-left corner and size.
struct PictureFrame {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// A bundle picture ("name" of a .png or .jpg) fitted into the box centred on
// (cx, cy); loaded once into the cache. It shows `frame` of it, or without
// one its painted area. Nothing when the bundle lacks it.
void Picture(PictureCache& cache, const char* name, float cx, float cy, float w, float h,
             PictureFrame frame = {});
// Words of text in lines no wider than width at size; at most maxLines.
std::vector<std::string> WrapLines(Font& font, const std::string& text, float size, float width,
                                   int maxLines);

}  // namespace overlaydraw
