/*
 * Checks that DecodeImageFile and DecodeImageMemory turn PNG and JPEG bytes into RGBA pixels, top
 * row first, with colour premultiplied by alpha, and that FreeDecodedImage releases them and nulls
 * the pointer. Test images are real files written by stb_image_write, either to a TempBundle or
 * into a string through Append, and some have their size fields overwritten by SetJpegSize or
 * SetPngSize. Each failure is checked through LogCapture: exactly one log line naming the file,
 * the format and the reason, and an image left with null pixels and zero size. The reference
 * pixels come from stb_image itself, premultiplied with the same rounding.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempBundle.h"

namespace {

// Premultiplying rounds down here, for example orange red 200·128/255 = 100.4 → 100, green 50.2 →
// 50, blue 25.1 → 25. Clear white (alpha 0) becomes all zeros.
TEST(ImageDecoder, PngBecomesPremultipliedRgbaWithTheTopRowFirst) {
    TempBundle bundle;
    // 2 x 2: top row red opaque, half-transparent orange; bottom row clear white, opaque blue.
    const std::vector<unsigned char> px = {255, 0,   0,   255, 200, 100, 50,  128,
                                           255, 255, 255, 0,   0,   0,   255, 255};
    ASSERT_TRUE(bundle.AddPng("a.png", 2, 2, px));
    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(bundle.Path("a.png").c_str(), &image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // 16 bytes is 2 × 2 pixels of 4 channels each; reading more would run past the buffer.
    const std::vector<unsigned char> got(image.pixels, image.pixels + 16);
    const std::vector<unsigned char> want = {255, 0, 0, 255, 100, 50, 25,  128,
                                             0,   0, 0, 0,   0,   0,  255, 255};
    EXPECT_EQ(got, want);
    FreeDecodedImage(&image);
    // Freeing must reset the pointer, so a second free or a stale read can be detected.
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(ImageDecoder, GreyPngAndJpegBecomeOpaqueRgba) {
    TempBundle bundle;
    const unsigned char grey[4] = {0, 64, 128, 255};
    // One channel with a row stride of 2 bytes, so the fourth value 255 is the bottom-right pixel.
    ASSERT_TRUE(stbi_write_png(bundle.Path("g.png").c_str(), 2, 2, 1, grey, 2));
    std::vector<unsigned char> rgb(16 * 16 * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i + 1] = 200;  // green
    }
    ASSERT_TRUE(stbi_write_jpg(bundle.Path("j.jpg").c_str(), 16, 16, 3, rgb.data(), 95));

    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(bundle.Path("g.png").c_str(), &image));
    // Pixel index 2 is the bottom-left grey 128: grey spreads into R (and G, B), and alpha is
    // filled with 255.
    EXPECT_EQ(image.pixels[4 * 2 + 0], 128);
    EXPECT_EQ(image.pixels[4 * 2 + 3], 255);
    FreeDecodedImage(&image);

    ASSERT_TRUE(DecodeImageFile(bundle.Path("j.jpg").c_str(), &image));
    EXPECT_EQ(image.width, 16);
    // JPEG is lossy, so the colour is only checked to within 3 of the written value, while alpha
    // must be exactly opaque.
    EXPECT_NEAR(image.pixels[1], 200, 3);
    EXPECT_NEAR(image.pixels[0], 0, 3);
    EXPECT_EQ(image.pixels[3], 255);
    FreeDecodedImage(&image);
}

TEST(ImageDecoder, BadInputFailsWithALogLineAndNoImage) {
    TempBundle bundle;
    // A text file with a .png name: the decoder must go by the content, not the extension.
    ASSERT_TRUE(bundle.AddFile("text.png", "hello"));
    // A PNG header (with a good checksum) claiming 20000 x 10000 pixels.
    const std::string huge(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x4e"
        "\x20\x00\x00\x27\x10\x08\x06\x00\x00\x00\xf9\x24\x48\xa2",
        33);
    ASSERT_TRUE(bundle.AddFile("huge.png", huge));
    {
        LogCapture sizeLog;
        DecodedImage image;
        EXPECT_FALSE(DecodeImageFile(bundle.Path("huge.png").c_str(), &image));
        // The size refusal reports the dimensions read from the header in "WxH" form.
        EXPECT_TRUE(sizeLog.Contains("20000x10000, too large"));
    }
    // One unreadable, one oversized and one missing file; each must fail the same way.
    for (const char* name : {"text.png", "huge.png", "absent.png"}) {
        LogCapture log;
        DecodedImage image;
        // A non-zero width beforehand shows that a failed decode resets the fields, rather than
        // leaving them alone.
        image.width = 5;
        EXPECT_FALSE(DecodeImageFile(bundle.Path(name).c_str(), &image)) << name;
        EXPECT_EQ(image.pixels, nullptr) << name;
        EXPECT_EQ(image.width, 0) << name;
        // Exactly one log line per failure, and it names the file, so callers never see duplicate
        // reports.
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_NE(log.lines[0].find(name), std::string::npos) << log.lines[0];
    }
    DecodedImage image;
    const unsigned char junk[3] = {1, 2, 3};
    // The memory and null-argument paths must fail as well; their log output is not checked here.
    EXPECT_FALSE(DecodeImageMemory(junk, 3, &image));
    EXPECT_FALSE(DecodeImageMemory(nullptr, 10, &image));
    EXPECT_FALSE(DecodeImageFile(nullptr, &image));
}

// Write callback for stb_image_write: context is the std::string being built, and each chunk of
// size bytes is appended in order.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

// Small real images of w x h, as file bytes.
std::string Jpeg(int w, int h) {
    // Flat grey 120 in three channels; only the size matters to the callers.
    std::vector<unsigned char> rgb(size_t(w) * h * 3, 120);
    std::string out;
    // The return value is ignored; an empty string would show up later as a decode failure.
    stbi_write_jpg_to_func(Append, &out, w, h, 3, rgb.data(), 90);
    return out;
}

// Four channels all 200, with a row stride of w·4 bytes.
std::string Png(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 4, 200);
    std::string out;
    stbi_write_png_to_func(Append, &out, w, h, 4, px.data(), w * 4);
    return out;
}

// Rewrites the frame size in a JPEG's SOF0 header.
void SetJpegSize(std::string& jpeg, int w, int h) {
    // The first FF C0 is taken to be the baseline frame header. After the two marker bytes come a
    // 2-byte length and a 1-byte precision, so height sits at +5..+6 and width at +7..+8,
    // big-endian; for example 2049 becomes 0x08 0x01.
    const size_t sof = jpeg.find("\xff\xc0");
    // ASSERT in a void helper only returns from the helper, so the test carries on with the
    // unchanged bytes.
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xff);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xff);
}

// Rewrites the size in a PNG's IHDR (the decoder does not check chunk sums).
void SetPngSize(std::string& png, int w, int h) {
    // After the 8-byte signature and the IHDR length and type (8 more), width is at bytes 16..19
    // and height at 20..23, both big-endian; for example 4096 is written as 00 00 10 00.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(uint32_t(w) >> (24 - 8 * i));
        png[20 + i] = char(uint32_t(h) >> (24 - 8 * i));
    }
}

// The cases fix the budget at 2048·2048 = 4,194,304 pixels. 4096×1024 equals it and decodes, while
// 4096×1025 (4,198,400) and 2049×2048 (4,196,352) pass it by one row or column and are refused.
TEST(ImageDecoder, OnlyPngAndJpegWithinThePixelBudgetAreDecoded) {
    TempBundle bundle;
    // A well-formed 1 x 1 GIF and 1 x 1 BMP: formats the bundle never holds.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00"
        "\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    std::string bmp(
        "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0"
        "\0\0\0\0\x04\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\xff\0\0\0",
        58);
    // Only the header claims 16384×16384, while the data is still 16×16, so the refusal has to
    // come from the header check before any pixels are decoded.
    std::string bigJpeg = Jpeg(16, 16);
    SetJpegSize(bigJpeg, 16384, 16384);
    std::string overJpeg = Jpeg(16, 16);
    SetJpegSize(overJpeg, 2049, 2048);
    std::string overPng = Png(1, 1);
    SetPngSize(overPng, 4096, 1025);
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;  // null: decodes
        int w, h;
    };
    // The GIF is named .png and the BMP .jpg, so a wrong format is found from the bytes, not the
    // name.
    const Case cases[] = {
        {"gif.png", gif, "is not a PNG or JPEG file", 0, 0},
        {"bmp.jpg", bmp, "is not a PNG or JPEG file", 0, 0},
        {"big.jpg", bigJpeg, "16384x16384, too large", 0, 0},
        {"over.jpg", overJpeg, "2049x2048, too large", 0, 0},
        {"over.png", overPng, "4096x1025, too large", 0, 0},
        {"budget.png", Png(2048, 2048), nullptr, 2048, 2048},
        {"wide.png", Png(4096, 1024), nullptr, 4096, 1024},
        {"small.jpg", Jpeg(24, 8), nullptr, 24, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bundle.AddFile(c.name, c.bytes));
        LogCapture log;
        DecodedImage image;
        // Success is expected exactly when no log text is listed.
        EXPECT_EQ(DecodeImageFile(bundle.Path(c.name).c_str(), &image), c.log == nullptr);
        // Refused images must report 0×0; decoded ones must report their real size.
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        if (c.log) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(c.log), std::string::npos) << log.lines[0];
            // The file name must appear alongside the reason so the bad asset can be found.
            EXPECT_NE(log.lines[0].find(c.name), std::string::npos) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
        FreeDecodedImage(&image);

        // The same bytes through the memory entry point give the same verdict: one log line on
        // failure and none on success. The name is not checked because there is no path.
        LogCapture memoryLog;
        EXPECT_EQ(DecodeImageMemory(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                    int(c.bytes.size()), &image),
                  c.log == nullptr);
        EXPECT_EQ(memoryLog.lines.size(), c.log ? 1u : 0u);
        FreeDecodedImage(&image);
    }
}

TEST(ImageDecoder, DamagedFilesAreReportedWithTheirOwnFormatsReason) {
    TempBundle bundle;
    const std::string jpeg = Jpeg(16, 16);
    const std::string png = Png(8, 8);
    std::string badPngData = png;
    // Losing the last 30 bytes leaves a file that starts as a valid PNG but cannot be finished.
    badPngData.resize(png.size() - 30);
    // A Huffman table of 16 x 255 symbols, where at most 256 fit: refused as the
    // library reads the table, before anything is written.
    std::string bigTable = jpeg;
    // The first FF C4 marks a Huffman table segment. +5 skips the marker, the 2-byte length and
    // the class/id byte to reach the 16 code-length counts; 16 × 255 = 4080 symbols.
    const size_t dht = bigTable.find("\xff\xc4");
    ASSERT_NE(dht, std::string::npos);
    bigTable.replace(dht + 5, 16, std::string(16, '\xff'));
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;
        const char* reason;  // null: any
    };
    // The cases cover a JPEG cut after 200 bytes and after 20 bytes, the oversized table, a
    // truncated PNG, and a PNG of only its 8-byte signature plus 4 more bytes.
    const Case cases[] = {
        {"cut.jpg", jpeg.substr(0, 200), "JPEG", nullptr},
        {"head.jpg", jpeg.substr(0, 20), "JPEG", nullptr},
        {"table.jpg", bigTable, "JPEG", "Huffman table"},
        {"cut.png", badPngData, "PNG", nullptr},
        {"head.png", png.substr(0, 12), "PNG", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bundle.AddFile(c.name, c.bytes));
        LogCapture log;
        DecodedImage image;
        EXPECT_FALSE(DecodeImageFile(bundle.Path(c.name).c_str(), &image));
        ASSERT_EQ(log.lines.size(), 1u);
        const std::string& line = log.lines[0];
        // The prefix names the format that the file's bytes were recognised as, not one picked
        // from the extension.
        EXPECT_NE(line.find(std::string("Cannot decode ") + c.format + " image"), std::string::npos)
            << line;
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
        // The reason is the tried format's own, never another format's complaint.
        EXPECT_EQ(line.find(strcmp(c.format, "JPEG") == 0 ? "png" : "SOF"), std::string::npos)
            << line;
        if (c.reason) {
            EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        }
    }
}

// The textures are made of the very pixels the game showed when stb_image
// decoded its images: the bundle's own files, and full-resolution JPEGs of
// sizes that are and are not whole blocks, grey and in colour.
TEST(ImageDecoder, PixelsAreTheOnesStbImageGave) {
    // Every .png and .jpg in the shipped bundle, read whole as (file name, bytes) pairs.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(VELKURANO_BUNDLE_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg") {
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back(
                entry.path().filename().string(),
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    // At least 40 files, so an empty or wrong directory cannot pass by comparing nothing.
    ASSERT_GE(files.size(), 40u);
    // A fixed seed and a linear congruential step keep the synthetic images the same on every run.
    unsigned seed = 7;
    // 8×8 and 64×40 are whole 8-pixel blocks; 13×7, 33×17, 257×3 and 1×1 leave partial blocks at
    // the right or bottom edge.
    for (const auto& [w, h] : {std::pair{13, 7}, {33, 17}, {8, 8}, {1, 1}, {257, 3}, {64, 40}}) {
        for (int channels : {1, 3}) {
            std::vector<unsigned char> px(size_t(w) * h * channels);
            for (size_t i = 0; i < px.size(); ++i) {
                seed = seed * 1103515245 + 12345;
                // The first half is a smooth ramp (i·7 mod 256) and the second half is noise from
                // the high bits of the seed, so each image has both flat and busy areas.
                px[i] = i < px.size() / 2 ? (i * 7) & 255 : (seed >> 16) & 255;
            }
            std::string jpeg;
            // Above quality 90 the writer keeps the colour at full resolution.
            stbi_write_jpg_to_func(Append, &jpeg, w, h, channels, px.data(), 95);
            files.emplace_back(std::to_string(w) + "x" + std::to_string(h) + "-" +
                                   std::to_string(channels) + ".jpg",
                               jpeg);
        }
    }
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        int w = 0;
        int h = 0;
        int n = 0;
        // Four channels are asked for, so grey and RGB sources both come back as RGBA, as the
        // decoder under test produces.
        unsigned char* expected = stbi_load_from_memory(data, int(bytes.size()), &w, &h, &n, 4);
        ASSERT_NE(expected, nullptr);
        DecodedImage image;
        ASSERT_TRUE(DecodeImageMemory(data, int(bytes.size()), &image));
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        // Premultiplies the reference in place with rounding, (c·a + 127)/255; for example 200 at
        // alpha 128 gives 25727/255 = 100.
        for (long i = 0; i < long(w) * h * 4; i += 4) {
            const unsigned a = expected[i + 3];
            for (int c = 0; c < 3; ++c) {
                expected[i + c] = static_cast<unsigned char>((expected[i + c] * a + 127) / 255);
            }
        }
        // A byte-for-byte comparison: any difference in rounding or in edge-block handling fails.
        EXPECT_EQ(memcmp(image.pixels, expected, size_t(w) * h * 4), 0);
        stbi_image_free(expected);
        FreeDecodedImage(&image);
    }
}

std::string ReadSeed(const char* name) {
    // A missing file gives an empty string, which the size check in the test then rejects.
    std::ifstream in(std::string(VELKURANO_IMAGE_SEEDS) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Damaged JPEGs that made an earlier decoder write and read out of bounds:
// a DHT segment cut off by the end of the file after its code-length counts
// announced 3825 symbols for a 256-place table, and a file of three one-colour
// scans whose first scan is followed by junk and the end marker, which left
// two colour planes unwritten and then read them.
TEST(ImageDecoder, DamagedJpegsAreRefusedWithTheLibrarysReason) {
    struct Case {
        const char* name;
        size_t size;
        const char* reason;
    };
    // Each expected size guards against a changed or missing seed file being tested by mistake.
    const Case cases[] = {
        {"cut-huffman-table.jpg", 193, "Premature end of JPEG file"},
        {"garbled-scans.jpg", 2339, "extraneous bytes before marker 0xd9"},
    };
    TempBundle bundle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ReadSeed(c.name);
        ASSERT_EQ(bytes.size(), c.size);
        ASSERT_TRUE(bundle.AddFile(c.name, bytes));
        LogCapture log;
        DecodedImage image;
        // A refused file must still leave no pixel buffer behind.
        EXPECT_FALSE(DecodeImageFile(bundle.Path(c.name).c_str(), &image));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_FALSE(DecodeImageMemory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       int(bytes.size()), &image));
        // One line from the file path and one from the memory path; no more may be logged.
        ASSERT_EQ(log.lines.size(), 2u);
        // The file line is "Cannot decode JPEG image <path>: " followed by the library's own
        // reason.
        EXPECT_NE(log.lines[0].find(std::string("Cannot decode JPEG image ") + bundle.Path(c.name) +
                                    ": "),
                  std::string::npos)
            << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[1].find("Cannot decode JPEG image in memory: "), std::string::npos)
            << log.lines[1];
    }
}

}  // namespace
