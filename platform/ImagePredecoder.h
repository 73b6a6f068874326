#pragma once
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoder.h"

// Decodes image files ahead on worker threads while the GL thread makes its
// context and starts the game. DecodeImageFile takes a file's result from
// here (waiting for it when a worker is still on it), so what the engine
// loads, in what order, and every GL call stay on the GL thread as before:
// only the pixels are ready sooner. Each result is taken once; a later
// decode of the same file reads it anew.

// Drops what an earlier start left untaken and starts decoding `paths`, in
// their order. PredecodeBundleImages (engine/graphics/ImageDecoder.h) does
// the same for bundle names.
void StartImagePredecoding(const std::vector<std::string>& paths);
// Stops the workers and frees every result not taken.
void StopImagePredecoding();

// True when `path` was handed over and not yet taken: then *ok tells whether
// it decoded, and *message is the log line of a failure, as DecodeImageFile
// would write it. False leaves everything untouched.
bool TakePredecodedImage(const char* path, DecodedImage* image, bool* ok, std::string* message);
