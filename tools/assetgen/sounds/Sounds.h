#pragma once

#include "tools/assetgen/sounds/Synth.h"

// The game's sounds. One-shots start and end in silence; loops repeat
// seamlessly (their last sample runs on into the first).
namespace snd {

Buffer MakeClick();        // button click
Buffer MakeStart();        // countdown beeps and the start tone
Buffer MakeCrash();        // collision
Buffer MakeHorn();         // car horn
Buffer MakeClap();         // applause at the round end
Buffer MakeReward();       // reward chime
Buffer MakeBrake();        // brakes failing
Buffer MakeEngineLoop();   // engine running
Buffer MakeDriftLoop();    // tyre squeal
Buffer MakeBlinkerLoop();  // blinker relay, one blink cycle
Buffer MakeMusicLoop();    // background music

}  // namespace snd
