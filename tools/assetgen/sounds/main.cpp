// Synthesises the game's sounds.
//   sound_gen <bundle dir> <work dir>
// Writes the WAV sounds into the bundle and the ones the bundle holds as MP3
// into the work dir as WAV, for the MP3 encoder.
#include <cstdio>
#include <string>

#include "tools/assetgen/sounds/Sounds.h"
#include "tools/cli/ToolArguments.h"

int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "sound_gen", "BUNDLE-DIR WORK-DIR",
        "Writes the WAV sounds into BUNDLE-DIR and those the bundle holds as MP3 into\n"
        "WORK-DIR as WAV, for the MP3 encoder.",
        {}, 2, 2);
    if (args.status >= 0) {
        return args.status;
    }
    const std::string bundle = args.operands[0], work = args.operands[1];
    struct Item {
        const char* file;
        bool mp3;
        snd::Buffer (*make)();
    };
    const Item items[] = {
        {"click1", false, snd::MakeClick},      {"start2", true, snd::MakeStart},
        {"Crash2", false, snd::MakeCrash},      {"horn", false, snd::MakeHorn},
        {"clap", false, snd::MakeClap},         {"submission2", false, snd::MakeReward},
        {"brake", false, snd::MakeBrake},       {"engine", false, snd::MakeEngineLoop},
        {"driftlow", true, snd::MakeDriftLoop}, {"Blinker", true, snd::MakeBlinkerLoop},
        {"newlife", true, snd::MakeMusicLoop},
    };
    for (const Item& item : items) {
        const std::string path = (item.mp3 ? work : bundle) + "/" + item.file + ".wav";
        if (!snd::WriteWav(path, item.make())) {
            std::fprintf(stderr, "sound_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
