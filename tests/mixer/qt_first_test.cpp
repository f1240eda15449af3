// A Qt program includes Qt before the mixer and writes Qt's forever loops after it: every public
// header of the mixer compiles after Qt's macros, and an endless play is named without them.
#include <QCoreApplication>
#include <QObject>

#include "sonomerge/mixer.h"
#include "sonomerge/qt_event_loop.h"
#include "sonomerge/sonomerge.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/wav_builder.h"

namespace {

using namespace sonomerge;
using namespace testing_support;

TEST(QtFirst, AnEndlessPlayIsNamedAfterQtsMacros) {
    Mixer mixer({.offline = true});
    const Bytes image = WavImage({}, Pattern(300, 3));
    const Wave wave = mixer.load(std::as_bytes(std::span(image)));
    const Play play = mixer.play(0, wave, {.loops = PlayOptions::endless});
    int rounds = 0;
    forever {  // Qt's own loop, still what Qt programs write
        mixer.render(4096);
        if (++rounds == 3) break;
    }
    EXPECT_TRUE(play.active());
    EXPECT_TRUE(mixer.sounding());
    EXPECT_FALSE(mixer.busy());
}

}  // namespace
