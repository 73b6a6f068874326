/*
 * Index 0 steps to −y, 1 to +x, 2 to +y and 3 to −x.
 */
#include "engine/world/Direction.h"

const int32_t kDirectionX[4] = {0, 1, 0, -1};
const int32_t kDirectionY[4] = {-1, 0, 1, 0};
