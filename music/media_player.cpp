/*
 * Opens a MIDI file into memory and drives a lazily made output that plays it. A non-empty song_
 * is the mark of an open file, and it is set only after output() has succeeded, so the commands
 * that check song_ first can use output_ without a null check. Closing drops the song but keeps
 * the output for the next open.
 */
#include "music/media_player.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/regular_qfile.h"
#include "music/midi_file_shape.h"
#include "music/midi_output.h"
#include "music/music_module.h"
#include "music/sound_font.h"

namespace toolkit {
namespace {

// A Standard MIDI File starts with its header chunk.
bool isStandardMidiFile(const QByteArray& bytes) {
    return isWholeMidiFile(std::string_view(bytes.constData(), size_t(bytes.size())));
}

}  // namespace

MediaPlayer::MediaPlayer(QWidget* parent)
    : QWidget(parent), soundFontFolder_(kSoundFontFolder), musicModuleFolders_(musicModuleFolders()) {
    setFocusPolicy(Qt::TabFocus);
}

// Defined here, where MidiOutput is a complete type, as the unique_ptr to it needs for deletion.
MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setMusicModuleFolders(std::vector<std::filesystem::path> folders) {
    musicModuleFolders_ = std::move(folders);
    musicModuleError_.clear();
}

std::unique_ptr<MidiSynth> MediaPlayer::newSynth(const std::filesystem::path& soundFont) {
    // An earlier failure is thrown again without another search; setMusicModuleFolders clears it.
    if (!musicModuleError_.empty()) throw MediaPlayerError(musicModuleError_);
    NewMidiSynth newMidiSynth = nullptr;
    try {
        newMidiSynth = loadMusicModule(musicModuleFolders_);
    } catch (const MediaPlayerError& error) {
        musicModuleError_ = error.what();
        std::fprintf(stderr, "%s: %s; the music stays silent\n", program_invocation_short_name, error.what());
        throw;
    }
    return std::unique_ptr<MidiSynth>(newMidiSynth(soundFont.c_str()));
}

MidiOutput& MediaPlayer::output() {
    if (!output_) {
        const auto soundFont = findGeneralMidiSoundFont(soundFontFolder_);
        if (!soundFont) throw MediaPlayerError("No General MIDI soundfont in " + soundFontFolder_.string());
        // Assigned only once everything is built, so a failed open leaves output_ null and the
        // next one tries again.
        output_ = std::make_unique<MidiOutput>(newSynth(*soundFont));
    }
    return *output_;
}

void MediaPlayer::Open() {
    Close();
    QFile file;
    if (!sonomerge::files::OpenRegularFile(file, fileName_))
        throw MediaPlayerError("Cannot open " + fileName_.toStdString() + ": " + std::strerror(errno));
    QByteArray bytes = file.readAll();
    if (!isStandardMidiFile(bytes)) throw MediaPlayerError(fileName_.toStdString() + " is not a MIDI file");
    // Made now, so that a missing soundfont or module fails the open and not the later play.
    output();
    song_ = std::move(bytes);
}

void MediaPlayer::Play() {
    if (song_.isEmpty()) throw MediaPlayerError("No MIDI file is open");
    // Handed over at each play, which is why a changed name does not touch music already sounding.
    output_->setOutputName(outputName_.toStdString());
    output_->play(song_);
}

void MediaPlayer::Stop() {
    if (song_.isEmpty()) throw MediaPlayerError("No MIDI file is open");
    output_->stop();
}

void MediaPlayer::Close() {
    // With no song open there may be no output yet, so this return also guards the call below.
    if (song_.isEmpty()) return;
    output_->stop();
    song_.clear();
}

MediaPlayer::Mode MediaPlayer::mode() const {
    if (song_.isEmpty()) return Mode::NotOpen;
    return output_->isPlaying() ? Mode::Playing : Mode::Stopped;
}

}  // namespace toolkit
