/*
 * Paints the world atlas. Each of the kFlagCount flag pictures is loaded from flagDir at its
 * frame's size and copied into its flagFrames slot. A chequered finish-flag badge is then drawn in
 * the hudFrames world frame. A flag that fails to load leaves its slot blank and makes the
 * reported result false, but painting continues. flagsOk may be null.
 */
#include "tools/assetgen/flags/FlagTable.h"
#include "tools/assetgen/sprites/Atlases.h"
#include "tools/assetgen/sprites/Painters.h"

namespace sprites {

Image PaintWorldAtlas(const std::string& flagDir, bool* flagsOk) {
    const auto& info = atlas::Info(atlas::AtlasId::World);
    Image img(info.width, info.height);
    bool ok = true;
    for (int i = 0; i < atlas::kFlagCount; ++i) {
        const AtlasRect r = atlas::flagFrames[i];
        Image flag = flags::LoadFlag(flagDir, i, r.w, r.h);
        // An empty image means that flag could not be loaded; its slot stays blank and the
        // remaining flags are still tried.
        if (flag.empty()) {
            ok = false;
            continue;
        }
        img.Copy(flag, r.x, r.y);
    }
    // A null flagsOk is allowed, and then the result is not reported.
    if (flagsOk) {
        *flagsOk = ok;
    }
    // hudFrames[54]: a chequered finish flag on a pole.
    const Box b = ToBox(atlas::hudFrames[atlas::kHudWorldFrame]);
    // A white disc of radius 35 under a green disc of radius 32 leaves a 3 px white ring.
    img.FillCircle(b.cx(), b.cy(), 35, gen::kWhite);
    img.FillCircle(b.cx(), b.cy(), 32, gen::Rgb(30, 130, 60));
    img.FillRect(b.x + 20, b.y + 14, 3, 46, gen::kWhite);
    // Five by four squares of 6 px sit right of the pole at x + 23. Even (i + j) is white, so the
    // top-left square is white.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 5; ++i) {
            const Color c = ((i + j) % 2 == 0) ? gen::kWhite : gen::Rgb(20, 20, 20);
            img.FillRect(b.x + 23 + i * 6, b.y + 14 + j * 6, 6, 6, c);
        }
    }
    return img;
}

}  // namespace sprites
