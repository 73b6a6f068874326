#pragma once
#include <cstdint>

// A loaded texture, passed and stored by value. TexID 0 = no texture.
struct me_STexture {
    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t TexID = 0;
    bool m_bReady = false;
};
