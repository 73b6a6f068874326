#pragma once
#include <SDL2/SDL.h>

// What a key or a game-controller button does in the game.
enum class InputAction {
    None,
    Accelerate,
    Brake,
    SteerLeft,
    SteerRight,
    LeverUp,    // one position towards P
    LeverDown,  // one position towards D
    Camera,
    BlinkerLeft,
    BlinkerRight,
    Hazard,
    Horn,
    Pause,
    Back,
    TiltLeft,
    TiltRight,
};

// The key with Ctrl held that quits.
constexpr SDL_Keycode kQuitKey = SDLK_q;

InputAction ActionForKey(SDL_Keycode key);
InputAction ActionForButton(SDL_GameControllerButton button);

// The key and controller table as shown by --help and the README.
const char* KeyTableText();
