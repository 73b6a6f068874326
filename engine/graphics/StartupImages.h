#pragma once
#include "engine/graphics/MapRenderer.h"

// The bundle images the game makes textures of while it starts, in the order
// it loads them: the four atlases, then the renderer's road and car textures.
constexpr int kStartupImageCount = 4 + kRoadTextureSlots + kCarModelSlots;
constexpr int kStartupImageNameSize = 32;

struct StartupImageNames {
    char names[kStartupImageCount][kStartupImageNameSize];
};

void ListStartupImages(StartupImageNames* list);
// Hands them to PredecodeBundleImages, so their pixels are decoded while the
// GL context is made and the game initialises.
void PredecodeStartupImages();
