#include "game/desktop_check.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace game {
namespace {

std::string theProgram;
QtMessageHandler qtHandler = nullptr;

[[noreturn]] void sayNoDesktopAndEnd() {
    std::fprintf(stderr,
                 "pomlette: no desktop to show the game on (it needs X11 or Wayland: DISPLAY or WAYLAND_DISPLAY); "
                 "to see it headless, run it on a virtual screen with xvfb-run -n 99 -s '-screen 0 1024x768x24' "
                 "%s and take a picture of it there with DISPLAY=:99 import -window root screen.png\n",
                 theProgram.c_str());
    // Inside the application object's constructor: nothing of Qt may be torn down from here.
    std::_Exit(1);
}

// Qt ends a failed connection with a fatal message, which would abort; every other message goes on
// to Qt's own handler.
void endAtAFailedConnection(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) sayNoDesktopAndEnd();
    if (qtHandler) qtHandler(type, context, message);
}

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

DesktopCheck::DesktopCheck(const char* program) {
    theProgram = program ? program : "pomlette";
    // A platform chosen by hand (offscreen, say) needs no display.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) sayNoDesktopAndEnd();
    qtHandler = qInstallMessageHandler(endAtAFailedConnection);
}

DesktopCheck::~DesktopCheck() { qInstallMessageHandler(qtHandler); }

}  // namespace game
