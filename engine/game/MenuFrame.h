#pragma once
#include <cstdint>

struct Font;

// The money counters never jump: the shown amount runs towards the balance,
// closing 2 × dt of the gap each frame.
double EaseShownMoney(double shown, int32_t balance, float dt);
// The whole amount shown for an eased value.
int32_t ShownMoney(double shown);

// Colours of the menu texts: coin numbers and profile rows green; gold, the
// rating and car names orange. Every screen goes back to white after them.
void SetMenuGreen();
void SetMenuOrange();
void SetMenuWhite();

// Font::DrawString of a text held in one of the game's fixed buffers,
// through one reused string so that a frame allocates nothing.
void DrawMenuText(Font& font, const char* text, int align, float x, float y, float size,
                  float maxHalfWidth);

// The credits' two rows on the options screen, y of their centres.
float CreditsFirstRowY(float sh);
float CreditsSecondRowY(float sh);
// The face of the credits' board, y of its top and bottom edges: where the
// background picture has it, moved out only as far as the names need to sit
// inside it, and its top kept below the settings strip (`stripBottom`).
struct BoardFace {
    float top;
    float bottom;
};
BoardFace CreditsBoardFace(float sh, float stripBottom);

// Where the counters of the mission-select, pause and result screens stand:
// along the top edge, or on a pad, whose ad banner there reaches over the
// gold number, below the banner on the screens that show it.
float MoneyCountersUiY(bool pad, int mode);
