// The cues: sound effects through the mixer on channel 0, music through the media player.
// A cue never reports a failure: a missing file, a bad file or a missing device is silence.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "game/main_window.h"
#include "game/program_folder.h"
#include "sonomerge/qt_event_loop.h"

namespace game {
namespace {

// A sound server that comes up after the game is heard from the next cue this long after the
// last try; trying costs the cue that tries a few milliseconds.
constexpr std::chrono::seconds kMixerRetryTime{3};

}  // namespace

void TForm1::createMixer() {
    // The device's block-done messages are handled in the window's event loop.
    sonomerge::DeliverMessagesInQtEventLoop();
    mixerTriedAt_ = std::chrono::steady_clock::now();
    try {
        // As the stored layout does it: the device first, then channel 0.
        auto mixer = std::make_unique<sonomerge::TSonomerge>();
        mixer->SetActivated(true);
        mixer->SetChannels(1);
        Sonomerge1 = std::move(mixer);
    } catch (const std::exception& error) {
        // Without a device the game plays on silently, and says so once.
        if (!soundMissingTold_)
            std::fprintf(stderr,
                         "pomlette: no sound (%s): start your sound server (PipeWire or PulseAudio) or plug in "
                         "an output; the game tries again every few seconds\n",
                         error.what());
        soundMissingTold_ = true;
        return;
    }
    // Music and effects from the same speakers: the mixer's output, or the default one.
    mid_p->setOutputName(QString::fromStdString(sonomerge::SonomergeGetSettings(Sonomerge1->Session()).outputName));
}

void TForm1::startSound() {
    if (!Sonomerge1 && mixerTriedAt_ == std::chrono::steady_clock::time_point{}) createMixer();
    loadEffect(QStringLiteral("1.wav"));
}

bool TForm1::mixerReady() {
    if (!Sonomerge1 && std::chrono::steady_clock::now() - mixerTriedAt_ >= kMixerRetryTime) createMixer();
    return Sonomerge1 != nullptr;
}

sonomerge::MixWave* TForm1::loadEffect(const QString& fileName) {
    if (const auto loaded = effects_.find(fileName); loaded != effects_.end()) return loaded->second;
    if (!Sonomerge1) return nullptr;
    try {
        sonomerge::MixWave* wave = Sonomerge1->OpenWave(DatFilePath(fileName.toStdString()).c_str());
        effects_.emplace(fileName, wave);
        return wave;
    } catch (const std::exception&) {
        // Tried again at the next cue of this name.
        return nullptr;
    }
}

void TForm1::PlayEffect(const QString& fileName) {
    emit effectCued(fileName);
    if (!mixerReady()) return;
    sonomerge::MixWave* wave = loadEffect(fileName);
    if (!wave) return;
    try {
        // Flags 0: appended behind whatever channel 0 still plays.
        Sonomerge1->Play(0, wave, nullptr, 0, 0);
        cuesPlayedBy_ = std::max(cuesPlayedBy_, std::chrono::steady_clock::now()) + playTime(wave->header.bufferLength);
    } catch (const std::exception&) {}
}

std::chrono::steady_clock::duration TForm1::playTime(int64_t bytes) const {
    const sonomerge::SessionSettings settings = sonomerge::SonomergeGetSettings(Sonomerge1->Session());
    const int64_t bytesPerSecond = int64_t(settings.samplesPerSec) * settings.channels * settings.bitsPerSample / 8;
    return bytesPerSecond > 0 ? std::chrono::microseconds(bytes * 1'000'000 / bytesPerSecond)
                              : std::chrono::microseconds{};
}

void TForm1::letTheQueuedCuesBeHeard() {
    if (!Sonomerge1) return;
    // A play's bytes wait at most one round of the mixer's blocks before they are handed on.
    const sonomerge::SessionSettings settings = sonomerge::SonomergeGetSettings(Sonomerge1->Session());
    const auto heardBy = cuesPlayedBy_ + playTime(int64_t(settings.blockCount) * settings.blockLength);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(heardBy - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    // The mixer refills its blocks from the event loop; a stop signal meanwhile ends the wait.
    QEventLoop playing;
    QTimer::singleShot(left, Qt::PreciseTimer, &playing, &QEventLoop::quit);
    playing.exec();
}

void TForm1::releaseEffects() {
    if (!Sonomerge1) return;
    for (const auto& [fileName, wave] : effects_) {
        try {
            Sonomerge1->FreeWave(wave);
        } catch (const std::exception&) {}
    }
    effects_.clear();
}

void TForm1::PlayMusic(const QString& fileName) {
    emit musicCued(fileName);
    try {
        if (fileName == QStringLiteral("not")) {
            mid_p->Stop();
            return;
        }
        if (fileName.isEmpty()) return;
        mid_p->setFileName(QtPath(DatFilePath(fileName.toStdString())));
        mid_p->Open();
        mid_p->Play();
    } catch (const toolkit::MediaPlayerError&) {}
}

}  // namespace game
