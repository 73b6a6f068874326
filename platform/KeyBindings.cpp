/*
 * Maps SDL keycodes and controller buttons to game actions by a linear search of two fixed tables,
 * and returns the hand-written help text that describes them. Several keys or buttons may share
 * one action, and anything absent from a table gives InputAction::None. Triggers and sticks appear
 * in the help text but in neither table.
 */
#include "platform/KeyBindings.h"

namespace {

// One row of the key table; only an exact keycode match counts, and modifiers play no part.
struct KeyBinding {
    SDL_Keycode key;
    InputAction action;
};

struct ButtonBinding {
    SDL_GameControllerButton button;
    InputAction action;
};

// Arrows and WASD each drive the four driving actions; the first matching row wins, so a keycode
// listed twice would only ever yield its earlier action.
const KeyBinding kKeyBindings[] = {
    {SDLK_UP, InputAction::Accelerate},    {SDLK_w, InputAction::Accelerate},
    {SDLK_DOWN, InputAction::Brake},       {SDLK_s, InputAction::Brake},
    {SDLK_LEFT, InputAction::SteerLeft},   {SDLK_a, InputAction::SteerLeft},
    {SDLK_RIGHT, InputAction::SteerRight}, {SDLK_d, InputAction::SteerRight},
    {SDLK_r, InputAction::LeverUp},        {SDLK_f, InputAction::LeverDown},
    {SDLK_c, InputAction::Camera},         {SDLK_q, InputAction::BlinkerLeft},
    {SDLK_e, InputAction::BlinkerRight},   {SDLK_h, InputAction::Hazard},
    {SDLK_SPACE, InputAction::Horn},       {SDLK_p, InputAction::Pause},
    {SDLK_ESCAPE, InputAction::Back},      {SDLK_j, InputAction::TiltLeft},
    {SDLK_l, InputAction::TiltRight},
};

// Unlike the keyboard, the D-pad's up and down move the gear lever rather than accelerate or
// brake, while left and right still steer.
const ButtonBinding kButtonBindings[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, InputAction::LeverUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, InputAction::LeverDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, InputAction::SteerLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, InputAction::SteerRight},
    {SDL_CONTROLLER_BUTTON_Y, InputAction::Camera},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, InputAction::BlinkerLeft},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, InputAction::BlinkerRight},
    {SDL_CONTROLLER_BUTTON_X, InputAction::Hazard},
    {SDL_CONTROLLER_BUTTON_A, InputAction::Horn},
    {SDL_CONTROLLER_BUTTON_START, InputAction::Pause},
    {SDL_CONTROLLER_BUTTON_B, InputAction::Back},
};

}  // namespace

// The keycode alone decides: q gives BlinkerLeft even with Ctrl held, so a caller treating Ctrl
// plus kQuitKey as quit must test that first.
InputAction ActionForKey(SDL_Keycode key) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.key == key) {
            return binding.action;
        }
    }
    return InputAction::None;
}

// Same scan over the buttons; unlisted ones, such as Back or the stick clicks, give None.
InputAction ActionForButton(SDL_GameControllerButton button) {
    for (const ButtonBinding& binding : kButtonBindings) {
        if (binding.button == button) {
            return binding.action;
        }
    }
    return InputAction::None;
}

// A string literal, so the pointer stays valid for the whole run; it is not built from the tables,
// so a binding change needs a matching edit here.
const char* KeyTableText() {
    return "  Mouse                 one finger: click and drag on the screen's controls\n"
           "  Up / W                accelerate (hold)\n"
           "  Down / S              brake (hold)\n"
           "  Left, Right / A, D    turn the wheel (hold; it re-centres when let go)\n"
           "  R / F                 gear lever one step up (towards P) / down (towards D)\n"
           "  C                     camera\n"
           "  Q / E                 left / right blinker\n"
           "  H                     hazard lights\n"
           "  Space                 horn\n"
           "  P                     pause a round; resume it on the pause screen\n"
           "  Escape                back: cancel a dialog (close a notice), return to the\n"
           "                        menu, pause a round; on the pause screen, leave it\n"
           "  J / L                 tilt left / right (tilt steering, blinker gesture)\n"
           "  Ctrl+Q                quit\n"
           "  Over a panel (an alert, the update prompt, the sign-in panel, a list, a\n"
           "  full-screen ad): Left, Right and Tab move between its buttons, Return presses\n"
           "  the outlined one, Escape presses Cancel (Done in the lists) and closes the\n"
           "  update prompt, Up and Down (or the mouse wheel) scroll a list, typing fills\n"
           "  a text field (digits only on a number field) and Backspace takes back a\n"
           "  character.\n"
           "  Game controller: right / left trigger accelerate / brake, left stick the\n"
           "  wheel, right stick tilt, D-pad up / down the gear lever, D-pad left / right\n"
           "  the wheel, Y camera, LB / RB blinkers, X hazard, A horn, Start pause /\n"
           "  resume, B back.\n";
}
