// Opens the game's drawing surface and draws a turning square, to check that
// GL ES 1.1 works on this machine. A click logs its logical position.
//
//   glview [--size WxH] [--headless] [--frames N] [--screenshot out.png]
#include <GLES/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/graphics/Camera.h"
#include "engine/system/Log.h"
#include "platform/EAGLView.h"
#include "platform/HeadlessSurface.h"
#include "platform/Screenshot.h"
#include "platform/WindowSurface.h"
#include "tools/cli/ToolArguments.h"

namespace {

// Each frame looks from 5 units along z at the origin and turns the square 2 degrees further, so
// one full turn takes 180 frames.
void DrawFrame(EAGLView& view, int frame) {
    view.setFramebuffer();
    const int w = view.getFramebufferWidth();
    const int h = view.getFramebufferHeight();
    Camera camera;
    // The aspect ratio follows the framebuffer, so the square stays square at any --size.
    camera.Set(0, 0, w, h, 45.0f, static_cast<float>(w) / h, 1.0f, 100.0f, 0.0f, 0.0f, 5.0f);
    camera.GetPos().Set(0.0f, 0.0f, 5.0f);
    camera.GetLookAt().Set(0.0f, 0.0f, 0.0f);
    camera.Apply();
    glRotatef(frame * 2.0f, 0.0f, 0.0f, 1.0f);
    // Corners in triangle-strip order: the two triangles they form cover the square from -1 to 1.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // One RGBA colour per corner: red, green, blue and white, blended across the square.
    const GLfloat colours[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, quad);
    glColorPointer(4, GL_FLOAT, 0, colours);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Only the colour array is switched off here; the vertex array stays enabled from frame to
    // frame.
    glDisableClientState(GL_COLOR_ARRAY);
}

}  // namespace

int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "glview", "[--size WxH] [--headless] [--frames N] [--screenshot PNG]",
        "Opens the game's drawing surface (a window, or off screen with --headless)\n"
        "and draws a turning square for N frames (a window: until Escape; headless: 1),\n"
        "the last of them into PNG.",
        {{"--size", 1}, {"--headless", 0}, {"--frames", 1}, {"--screenshot", 1}}, 0, 0);
    if (args.status >= 0) {
        return args.status;
    }
    int width = 1334;
    int height = 750;
    // Only the two numbers are checked, so text after the height, as in "800x600px", is accepted.
    if (args.Has("--size") &&
        (sscanf(args.Value("--size").c_str(), "%dx%d", &width, &height) != 2 || width <= 0 ||
         height <= 0)) {
        fprintf(stderr, "glview: --size wants WxH\n");
        return 2;
    }
    const bool headless = args.Has("--headless");
    // -1 means no frame limit; a non-numeric value reads as 0 through atoi, and then no frame is
    // drawn.
    int frames = args.Has("--frames") ? atoi(args.Value("--frames").c_str()) : -1;
    const std::string shotPath = args.Value("--screenshot");
    const char* screenshot = shotPath.empty() ? nullptr : shotPath.c_str();

    HeadlessSurface offscreen;
    WindowSurface window;
    GLSurface* surface = nullptr;
    if (headless) {
        if (!offscreen.Create(width, height)) {
            return 1;
        }
        surface = &offscreen;
        // With no window there are no events to end the loop, so headless runs default to a single
        // frame.
        if (frames < 0) {
            frames = 1;
        }
    } else {
        if (!window.Create("glview", width, height)) {
            return 1;
        }
        surface = &window;
    }
    // Logged only after a surface exists, since the GL strings are read from its context.
    sys::Log("%s on %s", glGetString(GL_VERSION), glGetString(GL_RENDERER));

    EAGLView view(surface->Scale());
    view.setContext(surface);
    bool running = true;
    for (int frame = 0; running && (frames < 0 || frame < frames); ++frame) {
        SDL_Event event;
        while (!headless && SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
                running = false;
            } else if (event.type == SDL_MOUSEBUTTONDOWN) {
                float x = 0;
                float y = 0;
                if (view.convertTouch(event.button.x, event.button.y, &x, &y)) {
                    sys::Log("touch at %.1f, %.1f", x, y);
                }
            }
        }
        DrawFrame(view, frame);
        // The picture is read before presenting: with a limit it is the last frame, without one (a
        // window) it is the first.
        if (screenshot && frame == (frames < 0 ? 0 : frames - 1)) {
            WriteScreenshot(screenshot, 0, 0, view.getFramebufferWidth(),
                            view.getFramebufferHeight());
        }
        view.presentFramebuffer();
    }
    // The view lets go of the surface before main returns and the surfaces are destroyed.
    view.setContext(nullptr);
    return 0;
}
