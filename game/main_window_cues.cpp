// The cues: sound effects through the mixer on channel 0, music through the media player.
// A cue never reports a failure: a missing file, a bad file or a missing device is silence.

#include "game/main_window.h"
#include "game/program_folder.h"

namespace game {

void TForm1::createMixer() {
    // As the stored layout does it: the device first, then channel 0.
    Sonomerge1 = std::make_unique<sonomerge::TSonomerge>();
    Sonomerge1->SetActivated(true);
    Sonomerge1->SetChannels(1);
    // Music and effects from the same speakers: the mixer's output, or the default one.
    mid_p->setOutputName(QString::fromStdString(sonomerge::SonomergeGetSettings(Sonomerge1->Session()).outputName));
}

sonomerge::MixWave* TForm1::loadEffect(const QString& fileName) {
    if (const auto loaded = effects_.find(fileName); loaded != effects_.end()) return loaded->second;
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
    sonomerge::MixWave* wave = loadEffect(fileName);
    if (!wave) return;
    try {
        // Flags 0: appended behind whatever channel 0 still plays.
        Sonomerge1->Play(0, wave, nullptr, 0, 0);
    } catch (const std::exception&) {}
}

void TForm1::releaseEffects() {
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
