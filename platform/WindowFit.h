#pragma once

// A window size in window points.
struct WindowSize {
    int width;
    int height;
    bool operator==(const WindowSize&) const = default;
};

// The size to open a window of `wanted` size with on a screen whose usable
// area (the display less its panels) is `usable`: `wanted` when it fits,
// otherwise the largest size of the same shape that fits, but never with a
// side below 320. An unknown usable area (a side of 0 or less) keeps
// `wanted`.
WindowSize FitWindowSize(WindowSize wanted, WindowSize usable);
