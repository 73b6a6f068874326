#pragma once

#include <cstdint>

// Where every 2D picture lives on the four atlases of the bundle: the frame
// rectangles of the resource set and the glyph rows of the two bitmap fonts.
// The asset generator paints at these rectangles and the game cuts its frames
// from them, so this is the one place the numbers are written down.

// A rectangle of atlas pixels: top-left corner and size.
struct AtlasRect {
    int x, y, w, h;
};

namespace atlas {

enum class AtlasId : int { Ui = 0, Menu = 1, World = 2, Background = 3 };

struct AtlasInfo {
    const char* file;  // bundle file name
    int width;
    int height;
};

inline constexpr int kAtlasCount = 4;
inline constexpr AtlasInfo atlases[kAtlasCount] = {
    {"ui.png", 1024, 1024},
    {"menu.png", 1024, 1024},
    {"world.png", 1024, 1024},
    {"background.png", 1024, 1024},
};

constexpr const AtlasInfo& Info(AtlasId id) {
    return atlases[static_cast<int>(id)];
}

// A fixed-size table built at compile time (indexable like a plain array).
template <int N>
struct RectTable {
    AtlasRect r[N];
    static constexpr int size = N;
    constexpr const AtlasRect& operator[](int i) const { return r[i]; }
    constexpr const AtlasRect* begin() const { return r; }
    constexpr const AtlasRect* end() const { return r + N; }
};

// ---- Rating badges (menu.png) ----

inline constexpr int kBadgeCount = 7;
inline constexpr AtlasId badgeAtlas = AtlasId::Menu;

constexpr RectTable<kBadgeCount> MakeBadgeFrames() {
    RectTable<kBadgeCount> t{};
    for (int i = 0; i < kBadgeCount; ++i) {
        t.r[i] = {670 - 110 * i, 225, 104, 104};
    }
    return t;
}
inline constexpr RectTable<kBadgeCount> badgeFrames = MakeBadgeFrames();

// ---- Menu pictures and button faces (menu.png) ----

inline constexpr int kButtonCount = 69;
inline constexpr AtlasId buttonAtlas = AtlasId::Menu;

inline constexpr AtlasRect buttonFrames[kButtonCount] = {
    {5, 935, 10, 10},      // 0
    {20, 935, 10, 10},     // 1
    {225, 389, 244, 142},  // 2 empty panel of the menu strips
    {5, 1000, 524, 24},    // 3 tab bar strip
    {5, 950, 60, 48},      // 4 tab: main menu
    {70, 950, 60, 48},     // 5 tab: garage
    {135, 950, 60, 48},    // 6 tab: store
    {265, 950, 60, 48},    // 7 tab: options
    {670, 730, 138, 62},   // 8 stage start button
    {41, 941, 2, 2},       // 9 colour swatch
    {41, 936, 2, 2},       // 10 colour swatch
    {225, 940, 100, 2},    // 11 separator line
    {5, 750, 52, 62},      // 12 back to menu
    {330, 950, 60, 48},    // 13
    {128, 764, 26, 38},    // 14 achievements
    {165, 765, 36, 28},    // 15 leaderboards
    {215, 745, 34, 32},    // 16 option state off
    {215, 780, 32, 32},    // 17
    {250, 745, 40, 66},    // 18 left arrow
    {295, 745, 40, 66},    // 19 right arrow
    {340, 745, 26, 56},    // 20 option state on
    {340, 805, 8, 8},      // 21 choice dot, current
    {355, 805, 8, 8},      // 22 choice dot, other
    {5, 680, 32, 52},      // 23 mission left
    {45, 680, 32, 52},     // 24 mission right
    {450, 729, 146, 38},   // 25 coin counter plate
    {450, 775, 146, 38},   // 26 gold counter plate
    {610, 775, 40, 40},    // 27 cancel
    {610, 730, 40, 40},    // 28 ok
    {85, 680, 52, 62},     // 29 race
    {705, 820, 134, 108},  // 30 option tile: driver side
    {565, 820, 134, 108},  // 31 option tile: tilt
    {425, 820, 134, 108},  // 32 option tile: wheel
    {285, 820, 134, 108},  // 33 option tile: wheel sensitivity
    {145, 820, 134, 108},  // 34 option tile: sound
    {5, 820, 134, 108},    // 35 option tile: music
    {811, 1006, 8, 8},     // 36
    {5, 5, 800, 1},        // 37
    {5, 10, 800, 1},       // 38
    {5, 15, 450, 34},      // 39 row plate of the main menu
    {465, 15, 200, 34},    // 40 car name plate of the garage
    {675, 15, 219, 26},    // 41 caption plate of the strips
    {225, 564, 244, 142},  // 42 Online button face
    {475, 564, 244, 142},  // 43 OnlineFriend button face
    {725, 564, 244, 142},  // 44 OnlineChannel button face
    {690, 970, 160, 52},   // 45 buy car
    {860, 970, 160, 52},   // 46 rent car
    {5, 55, 84, 74},       // 47
    {95, 55, 84, 74},      // 48
    {185, 55, 84, 74},     // 49
    {275, 55, 84, 74},     // 50
    {365, 55, 84, 74},     // 51
    {455, 55, 84, 74},     // 52
    {835, 460, 118, 88},   // 53
    {475, 460, 118, 88},   // 54 store offer 0
    {475, 370, 118, 88},   // 55
    {595, 460, 118, 88},   // 56 store offer 1
    {595, 370, 118, 88},   // 57
    {715, 460, 118, 88},   // 58 store offer 2
    {715, 370, 118, 88},   // 59
    {41, 931, 2, 2},       // 60 colour swatch
    {75, 760, 74, 74},     // 61
    {170, 720, 26, 35},    // 62 hourglass
    {845, 820, 134, 108},  // 63
    {620, 960, 60, 60},    // 64
    {670, 730, 46, 62},    // 65 animated arrow
    {720, 730, 46, 62},    // 66 animated arrow
    {770, 730, 46, 62},    // 67 animated arrow
    {793, 224, 227, 108},  // 68 promotion banner
};

// ---- Pictures of the driving and result screens (ui.png) ----

inline constexpr int kUiFrameCount = 22;
inline constexpr AtlasId uiAtlas = AtlasId::Ui;

inline constexpr AtlasRect uiFrames[kUiFrameCount] = {
    {820, 390, 72, 72},    // 0
    {900, 390, 52, 62},    // 1
    {960, 390, 52, 62},    // 2
    {90, 240, 146, 38},    // 3 coin counter plate
    {245, 240, 146, 38},   // 4 gold counter plate
    {90, 160, 450, 34},    // 5 text plate
    {90, 120, 200, 34},    // 6 car name plate
    {15, 690, 32, 32},     // 7 repair icon
    {15, 730, 180, 4},     // 8
    {16, 741, 2, 2},       // 9 condition bar background
    {16, 751, 2, 2},       // 10 condition bar, no repair needed
    {16, 761, 2, 2},       // 11 condition bar, repair needed
    {10, 900, 32, 52},     // 12
    {50, 900, 32, 52},     // 13
    {5, 955, 40, 66},      // 14
    {50, 955, 40, 66},     // 15
    {765, 400, 40, 40},    // 16
    {780, 450, 8, 8},      // 17
    {795, 450, 8, 8},      // 18
    {52, 882, 2, 2},       // 19 bottom band
    {535, 205, 212, 300},  // 20 picture of the success screen
    {10, 475, 450, 34},    // 21 opponent name bar
};

// ---- Full-screen menu background (background.png) ----

inline constexpr AtlasId backgroundAtlas = AtlasId::Background;
inline constexpr AtlasRect backgroundFrame = {10, 10, 800, 640};
// The credits' signboard, shown on the options screen only: the background
// around the board with the board on it, a texel wider on each side in the
// atlas than the frame so that filtering at its edges reads the background.
inline constexpr AtlasRect creditsBoardFrame = {11, 671, 182, 198};
// Where the board's frame stands on the background: its top-left corner in
// background pixels (the same as logical units, the background being drawn
// 800 wide with its bottom edge on the screen's).
inline constexpr int kCreditsBoardLeft = 449;
inline constexpr int kCreditsBoardTop = 419;

// ---- Country flags (world.png): 18 per row on a 55 x 45 pitch ----

inline constexpr int kFlagCount = 237;
inline constexpr int kFlagWidth = 48;
inline constexpr int kFlagHeight = 36;
inline constexpr AtlasId flagAtlas = AtlasId::World;

constexpr AtlasRect FlagFrame(int i) {
    return {10 + 55 * (i % 18), 10 + 45 * (i / 18), kFlagWidth, kFlagHeight};
}
constexpr RectTable<kFlagCount> MakeFlagFrames() {
    RectTable<kFlagCount> t{};
    for (int i = 0; i < kFlagCount; ++i) {
        t.r[i] = FlagFrame(i);
    }
    return t;
}
inline constexpr RectTable<kFlagCount> flagFrames = MakeFlagFrames();

// ---- HUD pieces (ui.png, except hudFrames[54] on world.png) ----

inline constexpr int kHudFrameCount = 56;
inline constexpr int kHudWorldFrame = 54;

constexpr AtlasId HudAtlas(int k) {
    return k == kHudWorldFrame ? AtlasId::World : AtlasId::Ui;
}

inline constexpr AtlasRect hudFrames[kHudFrameCount] = {
    {799, 620, 214, 202},  // 0 steering wheel
    {880, 180, 52, 124},   // 1 accelerator pedal
    {940, 180, 59, 64},    // 2 brake pedal
    {939, 290, 64, 46},    // 3 camera button
    {10, 310, 146, 150},   // 4 countdown picture (last)
    {180, 310, 146, 150},  // 5 countdown picture
    {350, 310, 146, 150},  // 6 countdown picture (first)
    {12, 882, 2, 2},       // 7 colour swatch
    {32, 882, 2, 2},       // 8 colour swatch
    {650, 150, 32, 18},    // 9 unit plate, metric
    {620, 150, 26, 16},    // 10 unit plate, yards and miles
    {90, 210, 34, 24},     // 11 coin of the round
    {160, 210, 34, 24},    // 12
    {230, 210, 34, 24},    // 13 gold coin
    {300, 210, 34, 24},    // 14
    {174, 90, 210, 100},   // 15
    {515, 246, 356, 244},  // 16
    {425, 115, 178, 118},  // 17
    {680, 829, 42, 38},    // 18 left blinker arrow
    {726, 829, 42, 38},    // 19 right blinker arrow
    {684, 765, 28, 30},    // 20 hazard lamp
    {415, 585, 74, 74},    // 21 mission icon 0
    {495, 585, 74, 74},    // 22 mission icon 1
    {575, 585, 74, 74},    // 23 mission icon 2
    {655, 585, 74, 74},    // 24 mission icon 3
    {415, 665, 74, 74},    // 25 mission icon 4
    {495, 665, 74, 74},    // 26 mission icon 5
    {575, 665, 74, 74},    // 27 mission icon 6
    {655, 665, 74, 74},    // 28 mission icon 7
    {415, 745, 74, 74},    // 29 mission icon 8
    {740, 10, 92, 92},     // 30 turn arrow, relative direction 1
    {860, 10, 92, 92},     // 31 turn arrow, relative direction 2
    {620, 10, 92, 92},     // 32 turn arrow, relative direction 3
    {248, 10, 180, 58},    // 33 lane road sign
    {90, 68, 30, 44},      // 34 lane marker
    {0, 0, 77, 262},       // 35 gear lever slot
    {177, 1, 50, 43},      // 36 gear lever knob
    {77, 0, 25, 27},       // 37 gear 0 selected
    {77, 27, 25, 27},      // 38 gear 0
    {102, 0, 25, 27},      // 39 gear 1 selected
    {102, 27, 25, 27},     // 40 gear 1
    {127, 0, 25, 27},      // 41 gear 2 selected
    {127, 27, 25, 27},     // 42 gear 2
    {152, 0, 25, 27},      // 43 gear 3 selected
    {152, 27, 25, 27},     // 44 gear 3
    {200, 879, 800, 112},  // 45 dashboard panel
    {466, 7, 96, 96},      // 46 gauge needle
    {90, 776, 20, 244},    // 47 mission gauge background
    {120, 820, 16, 200},   // 48 mission gauge score bar
    {10, 820, 20, 2},      // 49 mission gauge mark
    {140, 820, 16, 200},   // 50 mission gauge fill bar
    {10, 580, 198, 108},   // 51 turn grade 0
    {210, 580, 198, 108},  // 52 turn grade 1
    {210, 690, 198, 108},  // 53 turn grade 2
    {490, 850, 72, 72},    // 54 (world.png)
    {769, 175, 76, 76},    // 55 reward balloon
};

// The gear lever's slot (hudFrames[35]) has rows of plain plate, all
// alike, above and below its groove. A screen too short for the whole slot
// draws it without them, as three bands of the frame (placed within the
// frame): the top edge, the groove with its ticks, and the foot.
inline constexpr int kGearSlotFrame = 35;
inline constexpr AtlasRect gearSlotBands[3] = {{0, 0, 77, 16}, {0, 58, 77, 147}, {0, 247, 77, 15}};

// ---- Bitmap fonts: 94 glyphs (codes 33..126) in two 30-pixel rows ----

inline constexpr int kFirstGlyph = 33;
inline constexpr int kGlyphCount = 94;
inline constexpr int kGlyphHeight = 30;
inline constexpr int kGlyphGap = 5;     // atlas pixels between a glyph and the next edge
inline constexpr int kRow1Glyphs = 48;  // codes 33 (!) .. 80 (P)
inline constexpr int kRow2Glyphs = 46;  // codes 81 (Q) .. 126 (~)
inline constexpr int kFontEdgeCount = 96;

// Glyph x edges, shared by both fonts: 49 edges of row 1, then 47 of row 2.
inline constexpr int16_t fontEdges[kFontEdgeCount] = {
    // row 1
    12, 25, 43, 64, 86, 116, 140, 152, 166, 182, 195, 217, 230, 246, 256, 271, 294, 316, 337, 359,
    381, 403, 425, 447, 469, 492, 506, 518, 540, 562, 583, 601, 627, 651, 673, 696, 720, 742, 761,
    786, 809, 823, 843, 866, 887, 915, 939, 963, 984,
    // row 2
    10, 35, 57, 79, 101, 124, 145, 172, 193, 214, 235, 247, 262, 277, 303, 329, 352, 372, 391, 410,
    430, 449, 464, 484, 504, 516, 531, 549, 562, 591, 610, 630, 650, 671, 684, 702, 717, 736, 754,
    778, 795, 813, 830, 846, 857, 872, 893};

struct FontRows {
    AtlasId atlas;
    int row1Y;  // top pixel of row 1
    int row2Y;  // top pixel of row 2
};

inline constexpr FontRows uiFontRows = {AtlasId::Ui, 514, 546};
inline constexpr FontRows menuFontRows = {AtlasId::Menu, 147, 179};

// Rectangle of glyph i (character code 33 + i) of a font; its width is also
// the glyph's advance.
constexpr AtlasRect GlyphFrame(const FontRows& rows, int i) {
    if (i < kRow1Glyphs) {
        return {fontEdges[i], rows.row1Y, fontEdges[i + 1] - fontEdges[i] - kGlyphGap,
                kGlyphHeight};
    }
    const int e = kRow1Glyphs + 1 + (i - kRow1Glyphs);
    return {fontEdges[e], rows.row2Y, fontEdges[e + 1] - fontEdges[e] - kGlyphGap, kGlyphHeight};
}

}  // namespace atlas
