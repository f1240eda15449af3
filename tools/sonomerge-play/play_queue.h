#pragma once
// The files of a sonomerge-play run, queued on the mixer a few at a time: each finished play
// frees its wave and lets the next file in, so that any number of files plays in order while
// only a handful of plays (the mixer's pool holds 100) and waves are held at once.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "sonomerge/component.h"

namespace sonomerge::tools {

class PlayQueue : public QObject {
    Q_OBJECT
public:
    // With mix, every file plays at once on a channel of its own (at most eight files);
    // otherwise one after another on channel 0.
    PlayQueue(TSonomerge& mixer, std::vector<std::string> files, bool mix);
    ~PlayQueue() override;
    PlayQueue(const PlayQueue&) = delete;
    PlayQueue& operator=(const PlayQueue&) = delete;

    // Plays the files until the last has finished, the device stops answering or stop() is
    // called; false when a file could not be played to its end.
    bool playAll();
    // Ends the run at once; the plays still queued are dropped.
    void stop();

    // A play's finished-play notice.
    void finished(MixWave* wave);

private:
    void queueMore();
    void restartWatchdog();

    TSonomerge& mixer_;
    std::vector<std::string> files_;
    bool mix_;
    int64_t bytesPerSecond_ = 0;  // of the output stream
    size_t nextFile_ = 0;
    std::vector<MixWave*> playing_;  // queued or sounding, in play order
    int64_t queuedBytes_ = 0;
    bool allPlayed_ = true;
    bool running_ = false;
    platform::HWND notices_ = nullptr;
    QTimer watchdog_;
};

}  // namespace sonomerge::tools
