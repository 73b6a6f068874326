#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/graphics/AtlasLayout.h"

using namespace atlas;

namespace {

struct Decoded {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    const unsigned char* At(int x, int y) const {
        return px.get() + (static_cast<size_t>(y) * w + x) * 4;
    }
};

const Decoded& Atlas(AtlasId id) {
    static Decoded decoded[kAtlasCount];
    Decoded& d = decoded[static_cast<int>(id)];
    if (!d.px) {
        const std::string path = std::string(VELKURANO_BUNDLE_DIR) + "/" + Info(id).file;
        int n = 0;
        d.px.reset(stbi_load(path.c_str(), &d.w, &d.h, &n, 4));
        // Pixels are read at layout coordinates: an atlas of another size is
        // no atlas, and every test that uses it fails on its missing pixels.
        if (d.w != Info(id).width || d.h != Info(id).height) {
            d.px.reset();
        }
    }
    return d;
}

// Share of the rectangle's pixels that are not fully transparent.
float Coverage(const Decoded& d, const AtlasRect& r) {
    int lit = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            lit += d.At(x, y)[3] > 0;
    return static_cast<float>(lit) / (r.w * r.h);
}

}  // namespace

TEST(SpriteAtlas, AtlasesDecodeAtTheirLayoutSizes) {
    for (int i = 0; i < kAtlasCount; ++i) {
        const AtlasId id = static_cast<AtlasId>(i);
        const Decoded& d = Atlas(id);
        EXPECT_EQ(d.w, Info(id).width) << Info(id).file;
        EXPECT_EQ(d.h, Info(id).height) << Info(id).file;
        EXPECT_TRUE(d.px) << Info(id).file << " is missing, does not decode or has another size";
    }
}

TEST(SpriteAtlas, EveryFrameHoldsAPicture) {
    struct Group {
        const char* name;
        const AtlasRect* rects;
        int count;
        AtlasId atlas;
    };
    const Group groups[] = {
        {"badge", badgeFrames.r, kBadgeCount, badgeAtlas},
        {"button", buttonFrames, kButtonCount, buttonAtlas},
        {"ui", uiFrames, kUiFrameCount, uiAtlas},
        {"background", &backgroundFrame, 1, backgroundAtlas},
    };
    for (const Group& g : groups) {
        const Decoded& d = Atlas(g.atlas);
        ASSERT_TRUE(d.px);
        for (int i = 0; i < g.count; ++i) {
            EXPECT_GT(Coverage(d, g.rects[i]), 0.0f) << g.name << "[" << i << "] is empty";
        }
    }
    for (int k = 0; k < kHudFrameCount; ++k) {
        const Decoded& d = Atlas(HudAtlas(k));
        ASSERT_TRUE(d.px);
        EXPECT_GT(Coverage(d, hudFrames[k]), 0.0f) << "hud[" << k << "] is empty";
    }
    // The menu background fills the screen: no see-through pixel.
    EXPECT_EQ(Coverage(Atlas(backgroundAtlas), backgroundFrame), 1.0f);
}

TEST(SpriteAtlas, ColourSwatchesAreSolid) {
    // The screens stretch these 2x2 patches into bars, bands and veils.
    const struct {
        AtlasId atlas;
        AtlasRect r;
    } swatches[] = {{AtlasId::Menu, buttonFrames[9]},  {AtlasId::Menu, buttonFrames[10]},
                    {AtlasId::Menu, buttonFrames[60]}, {AtlasId::Ui, uiFrames[9]},
                    {AtlasId::Ui, uiFrames[10]},       {AtlasId::Ui, uiFrames[11]},
                    {AtlasId::Ui, uiFrames[19]},       {AtlasId::Ui, hudFrames[7]},
                    {AtlasId::Ui, hudFrames[8]}};
    for (const auto& s : swatches) {
        const Decoded& d = Atlas(s.atlas);
        ASSERT_TRUE(d.px);
        const unsigned char* first = d.At(s.r.x, s.r.y);
        EXPECT_GT(first[3], 200) << s.r.x << "," << s.r.y;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(d.At(s.r.x + x, s.r.y + y)[c], first[c]) << s.r.x << "," << s.r.y;
    }
    // The veil patch is dark, so the veiled screen dims.
    const unsigned char* veil = Atlas(AtlasId::Ui).At(hudFrames[8].x, hudFrames[8].y);
    EXPECT_LT(veil[0] + veil[1] + veil[2], 60);
}

TEST(SpriteAtlas, GlyphRowsAreWhiteFacesWithADarkEdgeInsideTheirBoxes) {
    for (const FontRows* rows : {&uiFontRows, &menuFontRows}) {
        const Decoded& d = Atlas(rows->atlas);
        ASSERT_TRUE(d.px);
        for (int i = 0; i < kGlyphCount; ++i) {
            const AtlasRect r = GlyphFrame(*rows, i);
            SCOPED_TRACE(std::string(Info(rows->atlas).file) + " glyph '" + char(kFirstGlyph + i) +
                         "'");
            int face = 0, edge = 0;
            bool grey = true;
            for (int y = r.y; y < r.y + r.h; ++y) {
                for (int x = r.x; x < r.x + r.w; ++x) {
                    const unsigned char* p = d.At(x, y);
                    if (p[3] == 0) {
                        continue;
                    }
                    // Only shades of grey, so a tint colours the face alone.
                    grey = grey && p[0] == p[1] && p[1] == p[2];
                    face += p[3] > 128 && p[0] > 180;
                    edge += p[3] > 100 && p[0] < 60;
                }
            }
            EXPECT_GT(face, 0) << "no white face";
            EXPECT_GT(edge, 0) << "no dark edge";
            EXPECT_TRUE(grey);
            // The gap after each glyph stays clear, so neighbours never bleed in.
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x + r.w; x < r.x + r.w + kGlyphGap; ++x)
                    ASSERT_EQ(d.At(x, y)[3], 0) << "gap after the glyph";
        }
    }
}

namespace {

// Half the width of what is painted (not fully transparent) along the
// middle row of a frame, measured from the frame's centre, the larger side.
float PaintedHalfWidth(const Decoded& d, const AtlasRect& r) {
    const int y = r.y + r.h / 2;
    float half = 0;
    for (int x = r.x; x < r.x + r.w; ++x) {
        if (d.At(x, y)[3] > 0) {
            half = std::max(half, std::fabs(x + 0.5f - (r.x + r.w * 0.5f)));
        }
    }
    return half;
}

}  // namespace

// The menu strips stand their cards 210 apart, each card drawn 8 left of the
// panel's centre; the car's name plate is centred on the panel, the caption
// plate 15.5 left of it. Cards must not cover each other, must hide what is
// behind the strip, and the plates must stay on their own card.
TEST(SpriteAtlas, StripCardsAndPlatesFitTheirPlaces) {
    const Decoded& d = Atlas(AtlasId::Menu);
    ASSERT_TRUE(d.px);
    const AtlasRect card = buttonFrames[2];
    const float cardHalf = PaintedHalfWidth(d, card);
    EXPECT_LE(2 * cardHalf, 210.0f);
    EXPECT_EQ(d.At(card.x + card.w / 2, card.y + card.h / 2)[3], 255) << "see-through card";
    EXPECT_LE(PaintedHalfWidth(d, buttonFrames[40]), cardHalf - 8.0f) << "name plate";
    EXPECT_LE(PaintedHalfWidth(d, buttonFrames[41]), cardHalf - 7.5f) << "caption plate";
}

// A short screen draws the gear lever's slot as its three bands, one on the
// next: the rows left out between them are plain plate, each the same as the
// last row kept before it, so the shortened slot shows no seam.
TEST(SpriteAtlas, GearSlotBandsLeaveOutOnlyPlainPlate) {
    const Decoded& d = Atlas(HudAtlas(kGearSlotFrame));
    ASSERT_TRUE(d.px);
    const AtlasRect slot = hudFrames[kGearSlotFrame];
    const int rowBytes = slot.w * 4;
    auto row = [&](int y) { return d.At(slot.x, slot.y + y); };
    int leftOut = 0;
    for (int i = 0; i < 2; ++i) {
        const AtlasRect& kept = gearSlotBands[i];
        const AtlasRect& next = gearSlotBands[i + 1];
        EXPECT_EQ(kept.x, 0);
        EXPECT_EQ(kept.w, slot.w);
        const int last = kept.y + kept.h - 1;
        for (int y = last + 1; y < next.y; ++y) {
            EXPECT_EQ(std::memcmp(row(y), row(last), rowBytes), 0) << "row " << y;
            ++leftOut;
        }
    }
    EXPECT_EQ(gearSlotBands[2].y + gearSlotBands[2].h, slot.h) << "the foot ends the frame";
    EXPECT_GT(leftOut, 0);
}

// The menu background is drawn with its bottom edge on the screen's, 800
// wide. Under the tab bar (the bottom 24) it continues the bar's strip across
// the whole width. Behind the credits' near-black names (centred 140 right of
// the middle at 0.68 and 0.72 of the screen height, scale 0.75) the options
// screen lays the signboard, light at every screen shape; the background
// itself has no board there, since the other screens have no text for it.
TEST(SpriteAtlas, MenuBackgroundCarriesTheTabBarAndTheBoardBacksTheCredits) {
    const Decoded& bg = Atlas(AtlasId::Background);
    const Decoded& menu = Atlas(AtlasId::Menu);
    ASSERT_TRUE(bg.px);
    ASSERT_TRUE(menu.px);
    const AtlasRect f = backgroundFrame, strip = buttonFrames[3];
    for (int row : {4, 12, 20}) {
        const unsigned char* want = menu.At(strip.x + strip.w / 2, strip.y + row);
        for (int x = f.x; x < f.x + f.w; x += 8) {
            const unsigned char* got = bg.At(x, f.y + f.h - 24 + row);
            for (int c = 0; c < 3; ++c) {
                ASSERT_NEAR(got[c], want[c], 12) << "row " << row << " x " << x - f.x;
            }
        }
    }
    const AtlasRect board = creditsBoardFrame;
    int paleBackground = 0;
    int samples = 0;
    for (const float aspect : {1334.0f / 750, 1024.0f / 768, 2436.0f / 1125}) {
        const float sh = 800.0f / aspect;
        for (const float y : {sh * 0.68f - 14.0f, sh * 0.72f + 14.0f}) {
            const int row = f.h - static_cast<int>(sh - y);
            for (int dy = -10; dy <= 10; dy += 5) {
                for (int x = 540 - 72; x <= 540 + 72; x += 4) {
                    const unsigned char* p = bg.At(board.x + x - kCreditsBoardLeft,
                                                   board.y + row + dy - kCreditsBoardTop);
                    EXPECT_GT(p[0] + p[1] + p[2], 3 * 170)
                        << "aspect " << aspect << " x " << x << " y " << y + dy;
                    const unsigned char* q = bg.At(f.x + x, f.y + row + dy);
                    paleBackground += q[0] + q[1] + q[2] > 3 * 170 ? 1 : 0;
                    ++samples;
                }
            }
        }
    }
    // A lamp or a lane marking may be pale; a board would be nearly all.
    EXPECT_LT(paleBackground, samples / 10) << "a blank board in the background";
    // The board's frame lies within the picture it was cut from, and around
    // it (where filtering reads) the atlas holds that picture's texels.
    for (int x = -1; x <= board.w; ++x) {
        for (const int y : {-1, board.h}) {
            const unsigned char* a = bg.At(board.x + x, board.y + y);
            const unsigned char* b = bg.At(f.x + kCreditsBoardLeft + x, f.y + kCreditsBoardTop + y);
            ASSERT_EQ(std::memcmp(a, b, 4), 0) << "x " << x << " y " << y;
        }
    }
}

// On the success screen the result rows and the cup's picture stand over the
// car driving past: the rows' plates are see-through, and the picture keeps
// its upper part (where a tall screen shows the car behind it) nearly clear.
TEST(SpriteAtlas, SuccessPiecesLeaveTheCarInSight) {
    const Decoded& d = Atlas(AtlasId::Ui);
    ASSERT_TRUE(d.px);
    const AtlasRect row = uiFrames[5];
    EXPECT_LT(d.At(row.x + row.w / 2, row.y + row.h / 2)[3], 200);
    const AtlasRect picture = uiFrames[20];
    EXPECT_LT(Coverage(d, {picture.x, picture.y, picture.w, 90}), 0.1f);
}
