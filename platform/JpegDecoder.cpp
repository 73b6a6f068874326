#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/graphics/ImageDecoder.h"
#include "platform/ImageFormats.h"
#include "platform/JpegPixels.h"

namespace {

// All the library's own allocations together; a 4:4:4 progressive image at
// the pixel budget keeps 24 MB of coefficients.
constexpr long kMaxJpegMemory = 64L << 20;
// A progressive file needs a dozen scans; thousands of tiny ones only burn time.
constexpr int kMaxJpegScans = 100;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char reason[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->reason);
    longjmp(errors->jump, 1);
}

// Corrupt data is only a warning to the library, which would go on and show
// grey where the file is damaged; here it refuses the file.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        OnError(cinfo);
    }
}

void OnProgress(j_common_ptr cinfo) {
    j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxJpegScans) {
        ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        snprintf(errors->reason, sizeof errors->reason, "more than %d scans", kMaxJpegScans);
        longjmp(errors->jump, 1);
    }
}

[[noreturn]] void Refuse(j_decompress_ptr cinfo, const char* reason) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    snprintf(errors->reason, sizeof errors->reason, "%s", reason);
    longjmp(errors->jump, 1);
}

// Grey, or three components the library reads as Y, Cb, Cr or as R, G, B,
// all at one sampling: the pixels the game's textures were always made of
// come from the coefficients through JpegPixels. Anything else (subsampled
// chroma) is left to the library's own output.
bool HasFullResolutionComponents(j_decompress_ptr cinfo) {
    const bool grey = cinfo->num_components == 1 && cinfo->jpeg_color_space == JCS_GRAYSCALE;
    const bool colour = cinfo->num_components == 3 && (cinfo->jpeg_color_space == JCS_YCbCr ||
                                                       cinfo->jpeg_color_space == JCS_RGB);
    if (!grey && !colour) {
        return false;
    }
    for (int c = 1; c < cinfo->num_components; ++c) {
        if (cinfo->comp_info[c].h_samp_factor != cinfo->comp_info[0].h_samp_factor ||
            cinfo->comp_info[c].v_samp_factor != cinfo->comp_info[0].v_samp_factor) {
            return false;
        }
    }
    return true;
}

// Rows of 8 x 8 blocks, each component's inverse DCT into a strip of 8 rows,
// then converted into `pixels`. The strip is the caller's, so that longjmp
// leaves nothing behind.
void DecodeCoefficients(j_decompress_ptr cinfo, unsigned char* pixels, unsigned char* strip,
                        size_t stripStride) {
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(cinfo);
    const int components = cinfo->num_components;
    const JDIMENSION blocksWide = cinfo->comp_info[0].width_in_blocks;
    const JDIMENSION blocksHigh = cinfo->comp_info[0].height_in_blocks;
    for (int c = 0; c < components; ++c) {
        const jpeg_component_info& info = cinfo->comp_info[c];
        if (info.width_in_blocks != blocksWide || info.height_in_blocks != blocksHigh ||
            size_t(blocksWide) * 8 > stripStride) {
            Refuse(cinfo, "components of different sizes");
        }
        // A component no scan carried.
        if (info.quant_table == nullptr) {
            Refuse(cinfo, "a component without image data");
        }
    }
    const JDIMENSION width = cinfo->image_width;
    const JDIMENSION height = cinfo->image_height;
    int16_t block[64];
    for (JDIMENSION by = 0; by < blocksHigh && by * 8 < height; ++by) {
        for (int c = 0; c < components; ++c) {
            const UINT16* quant = cinfo->comp_info[c].quant_table->quantval;
            JBLOCKARRAY row = (*cinfo->mem->access_virt_barray)(
                reinterpret_cast<j_common_ptr>(cinfo), arrays[c], by, 1, FALSE);
            unsigned char* plane = strip + size_t(c) * 8 * stripStride;
            for (JDIMENSION bx = 0; bx < blocksWide; ++bx) {
                for (int k = 0; k < 64; ++k) {
                    block[k] = static_cast<int16_t>(row[0][bx][k] * quant[k]);
                }
                JpegInverseDct(block, plane + bx * 8, static_cast<int>(stripStride));
            }
        }
        for (JDIMENSION r = 0; r < 8 && by * 8 + r < height; ++r) {
            unsigned char* out = pixels + (size_t(by) * 8 + r) * width * 4;
            const unsigned char* s0 = strip + r * stripStride;
            if (components == 1) {
                for (JDIMENSION x = 0; x < width; ++x) {
                    out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = s0[x];
                    out[x * 4 + 3] = 255;
                }
                continue;
            }
            const unsigned char* s1 = s0 + 8 * stripStride;
            const unsigned char* s2 = s1 + 8 * stripStride;
            if (cinfo->jpeg_color_space == JCS_RGB) {
                for (JDIMENSION x = 0; x < width; ++x) {
                    out[x * 4] = s0[x];
                    out[x * 4 + 1] = s1[x];
                    out[x * 4 + 2] = s2[x];
                    out[x * 4 + 3] = 255;
                }
            } else {
                JpegYCbCrToRgba(s0, s1, s2, static_cast<int>(width), out);
            }
        }
    }
}

// Kept apart from the caller's objects with destructors: longjmp skips them.
FormatDecode Decode(const unsigned char* data, size_t size, int* width, int* height,
                    unsigned char** out, char* reason, size_t reasonSize) {
    jpeg_decompress_struct cinfo = {};  // no stray memory pointer if creating it fails
    ErrorManager errors;
    jpeg_progress_mgr progress = {};
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile strip = nullptr;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    errors.reason[0] = 0;
    if (setjmp(errors.jump)) {
        free(pixels);
        free(strip);
        jpeg_destroy_decompress(&cinfo);
        snprintf(reason, reasonSize, "%s", errors.reason);
        return FormatDecode::Failed;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    progress.progress_monitor = OnProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    *width = static_cast<int>(cinfo.image_width);
    *height = static_cast<int>(cinfo.image_height);
    if (long(cinfo.image_width) * long(cinfo.image_height) > kMaxImagePixels) {
        jpeg_destroy_decompress(&cinfo);
        return FormatDecode::TooLarge;
    }
    const size_t stride = size_t(cinfo.image_width) * 4;
    pixels = static_cast<unsigned char*>(malloc(stride * cinfo.image_height));
    if (!pixels) {
        Refuse(&cinfo, "out of memory");
    }
    if (HasFullResolutionComponents(&cinfo)) {
        // One strip of 8 rows per component, padded to whole blocks.
        const size_t stripStride = (size_t(cinfo.image_width) + 7) / 8 * 8;
        strip = static_cast<unsigned char*>(malloc(stripStride * 8 * cinfo.num_components));
        if (!strip) {
            Refuse(&cinfo, "out of memory");
        }
        DecodeCoefficients(&cinfo, pixels, strip, stripStride);
        free(strip);
        strip = nullptr;
    } else {
        cinfo.out_color_space = JCS_EXT_RGBA;
        cinfo.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&cinfo);
        if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height) {
            Refuse(&cinfo, "size differs from the header");
        }
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *out = pixels;
    return FormatDecode::Decoded;
}

}  // namespace

FormatDecode DecodeJpeg(const unsigned char* data, size_t size, FormatImage* image) {
    char reason[JMSG_LENGTH_MAX] = "";
    const FormatDecode result =
        Decode(data, size, &image->width, &image->height, &image->pixels, reason, sizeof reason);
    if (result == FormatDecode::Failed) {
        image->reason = reason;
    }
    return result;
}
