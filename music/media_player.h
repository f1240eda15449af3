#pragma once
// A media player control for MIDI music: give it a file name, open, play, stop. Each command
// throws MediaPlayerError when it cannot be carried out. The music plays once and stops.
// The control draws nothing; its window may stay hidden.

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "music/media_player_error.h"

namespace toolkit {

class MidiOutput;
class MidiSynth;

class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    enum class Mode { NotOpen, Stopped, Playing };

    explicit MediaPlayer(QWidget* parent = nullptr);
    ~MediaPlayer() override;

    void setFileName(const QString& fileName) { fileName_ = fileName; }
    const QString& fileName() const { return fileName_; }
    // The audio output the music plays on, by SDL's name of it; empty (the default): the
    // desktop's default output. Takes effect at the next play.
    void setOutputName(const QString& name) { outputName_ = name; }
    const QString& outputName() const { return outputName_; }
    // Where the General MIDI soundfont is looked for at the first open.
    void setSoundFontFolder(const std::filesystem::path& folder) { soundFontFolder_ = folder; }
    // Where the music module is looked for at the first open; musicModuleFolders() unless set.
    // A module that cannot be had is reported once on stderr; every open then fails without
    // looking again, until the folders are set anew.
    void setMusicModuleFolders(std::vector<std::filesystem::path> folders);

    // Closes the file opened before, then opens the file named.
    void Open();
    // From the start of the open file.
    void Play();
    void Stop();
    void Close();

    Mode mode() const;

private:
    MidiOutput& output();
    std::unique_ptr<MidiSynth> newSynth(const std::filesystem::path& soundFont);

    QString fileName_;
    QString outputName_;
    std::filesystem::path soundFontFolder_;
    std::vector<std::filesystem::path> musicModuleFolders_;
    std::string musicModuleError_;        // why the module could not be had; empty until then
    QByteArray song_;                     // the open file; empty while none is open
    std::unique_ptr<MidiOutput> output_;  // made at the first open that needs it
};

}  // namespace toolkit
