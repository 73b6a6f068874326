// Generates the four sprite atlases of the bundle.
//   sprite_gen <output dir> [--flags <flag set dir>] [--sheet <dir>]
// --sheet also writes each atlas with its frame rectangles outlined, for
// looking at the result.
#include <cstdio>
#include <string>

#include "engine/graphics/AtlasLayout.h"
#include "tools/assetgen/common/Text.h"
#include "tools/assetgen/flags/FlagTable.h"
#include "tools/assetgen/sprites/Atlases.h"
#include "tools/cli/ToolArguments.h"

namespace {

// Each of the four 1 px strips lies inside the rectangle, so the outline covers the frame's
// outermost pixels rather than its neighbours'.
void Outline(gen::Image& img, const AtlasRect& r, gen::Color c) {
    img.FillRect(r.x, r.y, r.w, 1, c);
    img.FillRect(r.x, r.y + r.h - 1, r.w, 1, c);
    img.FillRect(r.x, r.y, 1, r.h, c);
    img.FillRect(r.x + r.w - 1, r.y, 1, r.h, c);
}

gen::Image Sheet(const gen::Image& atlasImage, atlas::AtlasId id) {
    gen::Image s(atlasImage.width(), atlasImage.height());
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // A 16 px grey checkerboard goes under the atlas, so transparent areas show up on the
            // sheet.
            const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            s.Set(x, y, dark ? gen::Rgb(90, 90, 96) : gen::Rgb(120, 120, 128));
        }
    }
    s.Blit(atlasImage, 0, 0);
    const gen::Color red = gen::Rgb(255, 0, 80, 0.8f);
    const gen::Color cyan = gen::Rgb(0, 255, 255, 0.6f);
    if (id == atlas::AtlasId::Menu) {
        for (const auto& r : atlas::buttonFrames)
            Outline(s, r, red);
        for (const auto& r : atlas::badgeFrames)
            Outline(s, r, red);
        for (int i = 0; i < atlas::kGlyphCount; ++i)
            Outline(s, atlas::GlyphFrame(atlas::menuFontRows, i), cyan);
    } else if (id == atlas::AtlasId::Ui) {
        for (const auto& r : atlas::uiFrames)
            Outline(s, r, red);
        // Only the HUD frames that HudAtlas assigns to the Ui atlas are outlined here. The
        // world-frame badge is outlined with the World atlas instead.
        for (int k = 0; k < atlas::kHudFrameCount; ++k) {
            if (atlas::HudAtlas(k) == atlas::AtlasId::Ui)
                Outline(s, atlas::hudFrames[k], gen::Rgb(255, 200, 0, 0.8f));
        }
        for (int i = 0; i < atlas::kGlyphCount; ++i)
            Outline(s, atlas::GlyphFrame(atlas::uiFontRows, i), cyan);
    } else if (id == atlas::AtlasId::World) {
        for (const auto& r : atlas::flagFrames)
            Outline(s, r, red);
        Outline(s, atlas::hudFrames[atlas::kHudWorldFrame], red);
    } else {
        Outline(s, atlas::backgroundFrame, red);
        Outline(s, atlas::creditsBoardFrame, red);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "sprite_gen", "OUTPUT-DIR [--flags DIR] [--sheet DIR]",
        "Paints the four sprite atlases into OUTPUT-DIR.\n"
        "  --flags  the flag pictures (default the system's iso-flags-png-320x240)\n"
        "  --sheet  also writes each atlas with its frames outlined into DIR",
        {{"--flags", 1}, {"--sheet", 1}}, 1, 1);
    // A non-negative status ends the run with that exit code; only a negative status goes on to
    // painting.
    if (args.status >= 0) {
        return args.status;
    }
    const std::string out = args.operands[0];
    const std::string flagDir =
        args.Has("--flags") ? args.Value("--flags") : flags::kDefaultFlagDir;
    const std::string sheetDir = args.Value("--sheet");
    // The painters draw text with BoldFont, so its absence is reported before any painting.
    if (!gen::BoldFont().loaded()) {
        std::fprintf(stderr, "sprite_gen: no bold sans font found (install fonts-liberation2)\n");
        return 1;
    }
    bool flagsOk = false;
    struct Item {
        atlas::AtlasId id;
        gen::Image image;
    };
    // All four atlases are painted before flagsOk is checked, so missing flags stop the run before
    // any file is written.
    Item items[] = {
        {atlas::AtlasId::Ui, sprites::PaintUiAtlas()},
        {atlas::AtlasId::Menu, sprites::PaintMenuAtlas()},
        {atlas::AtlasId::World, sprites::PaintWorldAtlas(flagDir, &flagsOk)},
        {atlas::AtlasId::Background, sprites::PaintBackground()},
    };
    if (!flagsOk) {
        std::fprintf(stderr,
                     "sprite_gen: flag pictures missing in %s (install iso-flags-png-320x240)\n",
                     flagDir.c_str());
        return 1;
    }
    for (const Item& item : items) {
        const std::string path = out + "/" + atlas::Info(item.id).file;
        // A failed atlas write stops the run. The sheet's write result is not checked, and sheets
        // are written only when sheetDir is non-empty.
        if (!gen::WritePng(path, item.image)) {
            std::fprintf(stderr, "sprite_gen: cannot write %s\n", path.c_str());
            return 1;
        }
        if (!sheetDir.empty()) {
            gen::WritePng(sheetDir + "/sheet-" + atlas::Info(item.id).file,
                          Sheet(item.image, item.id));
        }
    }
    return 0;
}
