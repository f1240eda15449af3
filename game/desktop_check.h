#pragma once
// The game's windows need a desktop. Without one Qt would abort with a hint to reinstall; the
// game says instead what it needs and how to look at it headless, and ends with exit code 1.

namespace game {

// Call before the application object is made; `program` is how the game was started (argv[0]).
// Ends the program at once when no display is named. For a named display that cannot be reached
// the word is given when the application object fails to connect, as long as the returned guard
// lives: keep it until the application object has been made.
class DesktopCheck {
public:
    explicit DesktopCheck(const char* program);
    ~DesktopCheck();
    DesktopCheck(const DesktopCheck&) = delete;
    DesktopCheck& operator=(const DesktopCheck&) = delete;
};

}  // namespace game
