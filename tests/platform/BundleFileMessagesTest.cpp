/*
 * Checks that the game's bundle readers name a damaged file whenever they write about it. Each
 * kind of file is copied from the real bundle and damaged in three ways. Each damaged copy goes
 * into a fresh temporary bundle and is read the way the game reads it, with the log and stderr
 * captured around the read. Every captured line must contain the file's full path in the temporary
 * bundle.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/Sound.h"
#include "engine/graphics/XbmModel.h"
#include "engine/system/ResourcePath.h"
#include "engine/system/StringTable.h"
#include "platform/SoundSystem.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempBundle.h"

namespace {

// Cut to half its length, or one byte inverted, either the middle one or the first.
enum class Damage { CutToHalf, MiddleByteChanged, FirstByteChanged };

const char* Name(Damage d) {
    switch (d) {
        case Damage::CutToHalf:
            return "cut to half";
        case Damage::MiddleByteChanged:
            return "middle byte changed";
        case Damage::FirstByteChanged:
            return "first byte changed";
    }
    return "";
}

// The index is bytes.size()/2, or 0 for the first byte. For a cut that index becomes the new
// length, so 1001 bytes become 500. A change XORs the byte with 0xff, so it always differs. The
// bytes are taken by value, so the caller's whole copy is reused for the next damage.
std::string Damaged(std::string bytes, Damage d) {
    const size_t at = d == Damage::FirstByteChanged ? 0 : bytes.size() / 2;
    if (d == Damage::CutToHalf) {
        bytes.resize(at);
    } else {
        bytes[at] = char(bytes[at] ^ 0xff);
    }
    return bytes;
}

// How the game reads each kind of bundle file.
void ReadModel(const char* file) {
    me_CXBM model;
    model.Load(file);
}

void ReadImage(const char* file) {
    DecodedImage image;
    if (DecodeImageFile(GetResourcePath(file, nullptr), &image)) {
        FreeDecodedImage(&image);
    }
}

// The argument is ignored: the table is always loaded as en.strings through the resource path.
void ReadStrings(const char*) {
    StringTable* table = new StringTable;
    table->Load(GetResourcePath("en.strings", nullptr));
    delete table;
}

void ReadEffect(const char* file) {
    LoadSystemSound(file);
    ShutdownSound();
}

// The argument is ignored: the music is looked up by name and extension, which matches the
// newlife.mp3 entry in the table below.
void ReadMusic(const char*) {
    LoadMusic("newlife", "mp3");
    ShutdownSound();
}

// Every line the game's readers write about a damaged bundle file names it,
// and nothing the libraries under them write to stderr goes unnamed. Damage a
// reader can see (a cut file, a wrong first byte, any change to an MP3, whose
// encoder keeps a checksum of it) gives at least one such line.
TEST(BundleFileMessages, EveryLineAboutADamagedFileNamesIt) {
    // SDL's dummy driver lets the sound readers open audio where there is no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // cutSeen and changeSeen say whether a cut or a middle-byte change must produce at least one
    // line. A changed first byte always must.
    struct Kind {
        const char* file;
        void (*read)(const char*);
        bool cutSeen;
        bool changeSeen;
    };
    const Kind kinds[] = {
        {"car05.xbm", ReadModel, true, false},  {"car05.png", ReadImage, true, false},
        {"sky.jpg", ReadImage, true, false},    {"en.strings", ReadStrings, false, false},
        {"horn.wav", ReadEffect, true, false},  {"start2.mp3", ReadEffect, true, true},
        {"newlife.mp3", ReadMusic, true, true},
    };
    for (const Kind& kind : kinds) {
        const std::string whole = ReadAll(std::string(VELKURANO_BUNDLE_DIR) + "/" + kind.file);
        ASSERT_FALSE(whole.empty()) << kind.file;
        for (Damage damage :
             {Damage::CutToHalf, Damage::MiddleByteChanged, Damage::FirstByteChanged}) {
            SCOPED_TRACE(std::string(kind.file) + " " + Name(damage));
            TempBundle bundle;
            ASSERT_TRUE(bundle.AddFile(kind.file, Damaged(whole, damage)));
            std::vector<std::string> lines;
            {
                LogCapture log;
                StderrCapture err;
                kind.read(kind.file);
                lines = log.lines;
                std::istringstream written(err.Text());
                for (std::string line; std::getline(written, line);) {
                    lines.push_back(line);
                }
            }
            for (const std::string& line : lines) {
                // A line that names only the bare file name, without the temporary bundle's path,
                // fails here.
                EXPECT_NE(line.find(bundle.Path(kind.file)), std::string::npos) << line;
            }
            // For example, horn.wav cut to half must produce a line, but with its middle byte
            // changed it may stay silent.
            const bool seen = damage == Damage::FirstByteChanged ||
                              (damage == Damage::CutToHalf ? kind.cutSeen : kind.changeSeen);
            if (seen) {
                EXPECT_FALSE(lines.empty());
            }
        }
    }
}

}  // namespace
