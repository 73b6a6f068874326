// Sets up rounds with the world code, steps them and writes a PNG of every 3D
// scene through the renderer, headless.
//
//   scene_shots [output-dir] [WxH ...]     (default: scenes 1334x750 1024x768)
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/graphics/MapRenderer.h"
#include "engine/system/ResourcePath.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/Screenshot.h"
#include "tools/scenes/SceneList.h"
#include "tools/shots/ShotOptions.h"

namespace {

// For each scene this binds the framebuffer and resets the renderer state with BeginShot before
// drawing, so every shot starts from the same state. A write failure ends the whole run at once
// with status 1.
void ShootAll(const std::string& dir, const ShotSize& size, EAGLView& view, MapRenderer& r) {
    sceneshots::ForEachScene(r, [&](const char* name, auto draw) {
        view.setFramebuffer();
        sceneshots::BeginShot(r, size.w, size.h);
        draw();
        const std::string file = ShotFile(dir, name, size);
        // Waits until every queued GL command has run, so that WriteScreenshot reads back the
        // finished frame.
        glFinish();
        if (!WriteScreenshot(file.c_str(), 0, 0, size.w, size.h)) {
            fprintf(stderr, "cannot write %s\n", file.c_str());
            exit(1);
        }
        // BeginShot zeroed drawCalls and draw runs once here, so the count covers this scene
        // alone.
        printf("%s  (%d draw calls)\n", file.c_str(), r.drawCalls);
    });
}

}  // namespace

int main(int argc, char** argv) {
    ShotOptions options;
    const int status =
        options.Read(argc, argv, "scene_shots",
                     "Sets up rounds, drives them and writes a PNG of every 3D scene into\n"
                     "OUTPUT-DIR (default scenes) at each size (default 1334x750 1024x768).",
                     "scenes", {{1334, 750}, {1024, 768}});
    // Read returns -1 to go on; 0 (usage shown) or 2 (bad command line) is the status to end with.
    if (status >= 0) {
        return status;
    }
    if (!getenv("VELKURANO_BUNDLE")) {
        sys::SetBundleDirectory(VELKURANO_BUNDLE_DIR);
    }

    // One context for every size, so the cached textures stay valid.
    HeadlessSurface surface;
    // The context is made at the first size and only resized for the others.
    if (!surface.Create(options.sizes[0].w, options.sizes[0].h)) {
        fprintf(stderr, "no headless GL ES 1 context\n");
        return 1;
    }
    EAGLView view;
    view.setContext(&surface);
    for (const ShotSize& sz : options.sizes) {
        surface.Resize(sz.w, sz.h);
        view.layoutSubviews();
        view.setFramebuffer();
        // A new renderer for each size is initialised with that size, while the GL context it
        // draws into is kept.
        MapRenderer renderer;
        renderer.Init(sz.w, sz.h);
        ShootAll(options.dir, sz, view, renderer);
    }
    // Detaches the context from the view before the view and the surface go out of scope.
    view.setContext(nullptr);
    return 0;
}
