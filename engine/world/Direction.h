#pragma once
#include <cstdint>

// Heading index table: index × 90 is the heading in degrees, index + 1 is a
// right turn. Forward at heading θ is (sin θ, −cos θ).
extern const int32_t kDirectionX[4];
extern const int32_t kDirectionY[4];

// One of the four grid directions as a unit step on the block grid.
struct Direction {
    int32_t x = 1;
    int32_t y = 0;

    void Set(int index) {
        x = kDirectionX[index & 3];
        y = kDirectionY[index & 3];
    }
    int GetAngleIndex() const {
        if (y < 0)
            return 0;
        if (y > 0)
            return 2;
        return x < 0 ? 3 : 1;
    }
    // Relative turns: 0 straight on, 1 right, 2 back, 3 left.
    int GetTurnedIndex(int relativeTurn) const {
        int i = (GetAngleIndex() + relativeTurn) % 4;
        return i < 0 ? i + 4 : i;
    }
};
