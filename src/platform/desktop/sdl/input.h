// The desktop's input as the handheld's: the mouse is the pen, keys count by their place on a Japanese keyboard, and a
// game controller is the direction pad and the four buttons. Runs on the desk's thread.
#pragma once

#include <array>

#include <SDL.h>

#include "platform/window.h"

namespace ovx {

class InputTranslator {
public:
    InputTranslator(int screen_width, int screen_height) : screen_width_(screen_width), screen_height_(screen_height) {}

    // Posts the message that the event stands for, if any. The viewport is where the window shows the screen.
    void translate(const SDL_Event& event, const SDL_Rect& viewport);

private:
    void key(const SDL_KeyboardEvent& event);
    void pen(UINT message, SDL_Point point, const SDL_Rect& viewport);
    void focus(bool gained);

    int screen_width_, screen_height_;
    bool pen_down_ = false;
    bool focused_ = true;

    // Num Lock as each key found it when it went down, so that it comes up as the same key.
    std::array<bool, SDL_NUM_SCANCODES> num_lock_{};
};

}  // namespace ovx
