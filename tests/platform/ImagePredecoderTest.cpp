#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/StartupImages.h"
#include "engine/graphics/TextureCache.h"
#include "platform/ImagePredecoder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShellSetup.h"
#include "tests/support/TempBundle.h"

namespace {

std::vector<unsigned char> Pixels(const DecodedImage& image) {
    return std::vector<unsigned char>(image.pixels,
                                      image.pixels + size_t(image.width) * image.height * 4);
}

// What the engine gets is what decoding on its own thread gives, log lines
// included, and they are written when the engine asks, not when a worker
// meets the file. Each result is taken once.
TEST(ImagePredecoder, HandsOverEachResultOnceAsDecodingThenWouldHave) {
    TempBundle bundle;
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "image" + std::to_string(i) + ".png";
        ASSERT_TRUE(bundle.AddSolidPng(name, 40 + i, 30, 200, uint8_t(i * 20), 10, 128));
        paths.push_back(bundle.Path(name));
    }
    ASSERT_TRUE(bundle.AddFile("junk.jpg", "\xff\xd8\xff junk"));
    paths.push_back(bundle.Path("junk.jpg"));
    paths.push_back(bundle.Path("absent.png"));

    std::vector<DecodedImage> direct(paths.size());
    std::vector<std::string> directLog;
    {
        LogCapture log;
        for (size_t i = 0; i < paths.size(); ++i) {
            DecodeImageFile(paths[i].c_str(), &direct[i]);
        }
        directLog = log.lines;
    }
    ASSERT_EQ(directLog.size(), 2u);

    LogCapture log;
    StartImagePredecoding(paths);
    // Taken in another order than handed over: some are waited for, some
    // taken finished, some decoded here before a worker reached them.
    for (size_t k = 0; k < paths.size(); ++k) {
        const size_t i = paths.size() - 1 - k;
        SCOPED_TRACE(paths[i]);
        DecodedImage image;
        bool ok = false;
        std::string message;
        ASSERT_TRUE(TakePredecodedImage(paths[i].c_str(), &image, &ok, &message));
        EXPECT_EQ(ok, direct[i].pixels != nullptr);
        EXPECT_EQ(image.width, direct[i].width);
        EXPECT_EQ(image.height, direct[i].height);
        if (ok) {
            EXPECT_EQ(Pixels(image), Pixels(direct[i]));
            EXPECT_TRUE(message.empty());
        } else {
            EXPECT_EQ(message, directLog[i == paths.size() - 1 ? 1 : 0]);
        }
        FreeDecodedImage(&image);
        // Taken: a second ask is not served from here.
        EXPECT_FALSE(TakePredecodedImage(paths[i].c_str(), &image, &ok, &message));
    }
    EXPECT_TRUE(log.lines.empty());
    StopImagePredecoding();
    for (DecodedImage& image : direct) {
        FreeDecodedImage(&image);
    }
}

TEST(ImagePredecoder, DecodeImageFileTakesTheResultAndThenReadsTheFileAnew) {
    TempBundle bundle;
    ASSERT_TRUE(bundle.AddSolidPng("a.png", 8, 4, 255, 0, 0, 255));
    ASSERT_TRUE(bundle.AddFile("bad.png", "\x89PNG\r\n\x1a\n broken"));
    const std::string a = bundle.Path("a.png");
    const std::string bad = bundle.Path("bad.png");
    StartImagePredecoding({a, bad});

    LogCapture log;
    DecodedImage image;
    ASSERT_TRUE(DecodeImageFile(a.c_str(), &image));
    EXPECT_EQ(image.width, 8);
    FreeDecodedImage(&image);
    EXPECT_FALSE(DecodeImageFile(bad.c_str(), &image));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Cannot decode PNG image " + bad + ": "), std::string::npos)
        << log.lines[0];

    // Released textures are made anew from the file as it is now.
    ASSERT_TRUE(bundle.AddSolidPng("a.png", 2, 2, 0, 0, 255, 255));
    ASSERT_TRUE(DecodeImageFile(a.c_str(), &image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.pixels[2], 255);
    FreeDecodedImage(&image);
    StopImagePredecoding();
}

// The list the workers start on is the game's own: the images it makes
// textures of while it starts, in that order, and no other.
TEST(ImagePredecoder, StartupImagesAreTheTexturesTheGameLoadsInItsOrder) {
    ShellSetup shell;
    ASSERT_TRUE(shell.Start());
    std::vector<std::string> loaded;
    for (const TextureCacheEntry& entry : g_TextureCache) {
        const size_t length = strlen(entry.name);
        if (length > 4 && (strcmp(entry.name + length - 4, ".png") == 0 ||
                           strcmp(entry.name + length - 4, ".jpg") == 0)) {
            loaded.emplace_back(entry.name);
        }
    }
    StartupImageNames list;
    ListStartupImages(&list);
    const std::vector<std::string> listed(std::begin(list.names), std::end(list.names));
    EXPECT_EQ(loaded, listed);
}

}  // namespace
