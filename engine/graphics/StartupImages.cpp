/*
 * Lists the image files the game turns into textures at startup and hands them to the decoder
 * ahead of time. The four atlases, 15 road textures and 30 car textures fill exactly
 * kStartupImageCount names, with road and car textures in the order Init loads them.
 */
#include "engine/graphics/StartupImages.h"

#include <cstdio>

#include "engine/graphics/AtlasLayout.h"
#include "engine/graphics/ImageDecoder.h"

void ListStartupImages(StartupImageNames* list) {
    int n = 0;
    // As the game loads them: the atlases, then the renderer's textures.
    const atlas::AtlasId atlases[] = {atlas::AtlasId::Ui, atlas::AtlasId::Menu,
                                      atlas::AtlasId::World, atlas::AtlasId::Background};
    for (atlas::AtlasId id : atlases) {
        snprintf(list->names[n++], kStartupImageNameSize, "%s", atlas::Info(id).file);
    }
    for (int i = 0; i < kRoadTextureSlots; ++i) {
        snprintf(list->names[n++], kStartupImageNameSize, "%s", kRoadTextureFiles[i]);
    }
    for (int i = 0; i < kCarModelSlots; ++i) {
        CarFileName(list->names[n++], kStartupImageNameSize, i, "car", "AI_car", "png");
    }
}

void PredecodeStartupImages() {
    StartupImageNames list;
    ListStartupImages(&list);
    // PredecodeBundleImages takes an array of pointers, so each row of the fixed name table is
    // pointed at in turn.
    const char* names[kStartupImageCount];
    for (int i = 0; i < kStartupImageCount; ++i) {
        names[i] = list.names[i];
    }
    PredecodeBundleImages(names, kStartupImageCount);
}
