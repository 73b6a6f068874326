#pragma once
#include "engine/game/SpriteButton.h"

// A rectangle of the logical screen (y down), edges included.
struct ControlBox {
    float x0;
    float y0;
    float x1;
    float y1;

    bool Meets(const ControlBox& o) const {
        return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
};

// Where a lift latches the control's click: its box, edges included.
ControlBox TouchBox(const SpriteButton& b);

// The picture the controls pass draws for a control with a frame, where it
// draws it (the StageStart button as its three arrows). False for a control
// that its screen draws.
bool FramePicture(const SpriteButton& b, ControlBox* out);

// The controls that take touches now, in index order; returns how many.
int LiveControls(const SpriteButtonList& list, int out[kSpriteButtonCount]);

// Keeps the click controls that one screen shows at once from answering the
// same tap. Two whose boxes meet give way on the axis they overlap least:
// each shrinks about its centre, so its picture stays where it is, until it
// ends short of a line in the middle of the gap between their pictures (of
// the band they share, where the pictures meet). `pictures` is indexed by
// control. Boxes that meet no other are left as they are.
void KeepApart(SpriteButtonList& list, const int* controls, int count, const ControlBox* pictures);
