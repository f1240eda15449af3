// The audio device lost in the middle of a cue: SDL's disk driver writing into /dev/full
// fails at its first block. The game goes on silently and ends normally.

#include "game_windows_fixture.h"

#include "platform/offline_audio.h"
#include "tests/support/sound_files.h"
#include "tests/support/wav_builder.h"

#include <QTest>
#include <cstdlib>

namespace platform = sonomerge::platform;

namespace game::test {
namespace {

class LostAudioDevice : public GameWindows {
protected:
    LostAudioDevice() {
        platform::offline::uninstall();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        // Three seconds: far longer than the test takes to lose the device.
        writeDatFile("long.wav", testing_support::WaveFileBytes(testing_support::Pattern(3 * 11025, 5)));
    }
};

TEST_F(LostAudioDevice, CuesGoOnSilentlyAndTheGameEnds) {
    startGame();
    mainWindow_->PlayEffect(QStringLiteral("long.wav"));
    QTest::qWait(300);  // the device fails while the cue is sounding

    // A cue that waited for the lost device would hang here.
    for (int i = 0; i < 20; ++i) {
        mainWindow_->PlayEffect(QStringLiteral("long.wav"));
        mainWindow_->PlayEffect(QStringLiteral("1.wav"));
        QTest::qWait(10);
    }

    closeAndExpectANormalEnd();
}

}  // namespace
}  // namespace game::test
