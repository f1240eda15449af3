#pragma once
// The main window: the title screen first, then the text roll and the slideshow after a run.

#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>

#include "sonomerge/component.h"

#include "toolkit/bitmap_button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "music/media_player.h"
#include "toolkit/picture_view.h"
#include "toolkit/readout_timer.h"

class QPushButton;

namespace game {

class TForm1 : public toolkit::Form {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // The cues: a bare file name inside dat/. Failures are silent.
    void PlayEffect(const QString& fileName);
    void PlayMusic(const QString& fileName);
    // For the end of the program, once the event loop has ended: the windows go, and the sound
    // effects already queued (the finish button's last click, say) are heard to their end first.
    void letTheQueuedCuesBeHeard();

    void LoadGameData();
    void SaveGameData();

    // Controls, in creation order.
    toolkit::PictureView* cg1;
    toolkit::PictureView* roll1;
    toolkit::PictureView* bak_cg;
    toolkit::PictureView* bak_roll;
    toolkit::PictureView* load_b;
    toolkit::PictureView* bpat;
    toolkit::PictureView* mem2;
    toolkit::PictureView* mem1;
    toolkit::PictureView* bak_cg2;
    toolkit::Label* l1;
    toolkit::BitmapButton* BitBtn1;
    toolkit::BitmapButton* start_b;
    toolkit::MediaPlayer* mid_p;
    toolkit::BitmapButton* start_b2;
    QPushButton* Button1;
    toolkit::BitmapButton* start_b3;
    toolkit::BitmapButton* clear_b;
    QTimer Timer1;
    QTimer Timer2;
    toolkit::ReadoutTimer Timer3;
    // Null while no output device could be had: the game then plays silently.
    std::unique_ptr<sonomerge::TSonomerge> Sonomerge1;

    void FormCreate();
    void FormClose();
    void FormDestroy();
    void start_bClick();
    void start_b2Click();
    void start_b3Click();
    void clear_bClick();
    void Button1Click();
    void Timer3Timer();
    QString Timer3Caption() const;

    // The text roll and the slideshow after a run.
    void Timer1Timer();
    void Timer2Timer();
    void WipeTransition(toolkit::PictureView* target, int x, int y, toolkit::PictureView* source, int left, int top,
                        int right, int bottom);

signals:
    // Every cue request by file name, as asked for: lets the story's order of cues be followed.
    void effectCued(const QString& fileName);
    void musicCued(const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void letKeyboardReachResetButtonOnlyWhenSeen();
    void connectHandlers();
    void loadWorkPictures();
    void hideStartButtonsOnBlack();
    // Builds the mixer, unless a cue has already, and loads the first cue's sound.
    void startSound();
    // Builds the mixer; without a device leaves it null.
    void createMixer();
    // True once the mixer is built, which a cue tries again a few seconds after the last try.
    bool mixerReady();
    sonomerge::MixWave* loadEffect(const QString& fileName);
    // How long the mixer takes to play this many bytes of its output.
    std::chrono::steady_clock::duration playTime(int64_t bytes) const;
    void releaseEffects();

    // Set once my.dat has been read: only then may the close write it back.
    bool recordsLoaded_ = false;
    // Every sound effect is loaded once and its wave reused by later cues of the same name,
    // so a cue queued behind a playing one never frees what still sounds.
    std::map<QString, sonomerge::MixWave*> effects_;
    std::chrono::steady_clock::time_point mixerTriedAt_{};
    // When the effects queued so far will have been played, as far as the mixer's blocks reach.
    std::chrono::steady_clock::time_point cuesPlayedBy_{};
    bool soundMissingTold_ = false;
    bool soundStartQueued_ = false;
};

// The three windows, created once at start-up and living until the process ends.
extern TForm1* Form1;

}  // namespace game
