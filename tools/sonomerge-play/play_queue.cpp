#include "play_queue.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>

namespace sonomerge::tools {
namespace {

constexpr const char* NoticeClassName = "sonomerge-play notices";
// Plays queued ahead on channel 0: enough that the next sound is queued before the blocks mixed
// ahead reach it, so that even short files follow each other without a gap; but no more than
// part of the pool, nor (beyond the next two) more sound than is worth holding in memory.
constexpr size_t PlaysAheadMax = 64;
constexpr size_t PlaysAheadMin = 2;
constexpr int64_t SecondsAheadMax = 10;
// Beyond the queued sounds' own length: the blocks queued ahead and a slow start of the device.
constexpr int64_t GraceMilliseconds = 10'000;

// The notice window's procedure is a plain function; one queue plays at a time.
PlayQueue* noticeTarget = nullptr;

platform::LRESULT noticeProcedure(platform::HWND window, uint32_t message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
    if (message != platform::MM_WOM_DONE || noticeTarget == nullptr)
        return platform::DefWindowProc(window, message, wParam, lParam);
    noticeTarget->finished(reinterpret_cast<MixWave*>(lParam));
    return 0;
}

}  // namespace

PlayQueue::PlayQueue(TSonomerge& mixer, std::vector<std::string> files, bool mix)
    : mixer_(mixer), files_(std::move(files)), mix_(mix) {
    const SessionSettings settings = SonomergeGetSettings(mixer_.Session());
    bytesPerSecond_ = int64_t(settings.samplesPerSec) * settings.channels;
    platform::RegisterClass({NoticeClassName, &noticeProcedure});
    notices_ = platform::CreateWindow(NoticeClassName);
    noticeTarget = this;
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        std::cerr << "sonomerge-play: the device stopped before the end of the sound\n";
        allPlayed_ = false;
        stop();
    });
}

PlayQueue::~PlayQueue() {
    for (MixWave* wave : playing_) mixer_.FreeWave(wave);
    noticeTarget = nullptr;
    platform::DestroyWindow(notices_);
}

bool PlayQueue::playAll() {
    const auto count = static_cast<int>(files_.size());
    mixer_.SetActivated(true);
    mixer_.SetChannels(mix_ ? static_cast<uint8_t>((1u << count) - 1) : 1);
    queueMore();
    if (!playing_.empty()) {
        running_ = true;
        QCoreApplication::exec();
        running_ = false;
    }
    return allPlayed_;
}

void PlayQueue::stop() {
    watchdog_.stop();
    if (running_) QCoreApplication::quit();
    nextFile_ = files_.size();
}

void PlayQueue::finished(MixWave* wave) {
    const auto found = std::find(playing_.begin(), playing_.end(), wave);
    if (found == playing_.end()) return;
    queuedBytes_ -= wave->header.bufferLength;
    playing_.erase(found);
    mixer_.FreeWave(wave);
    queueMore();
    if (playing_.empty()) stop();
}

void PlayQueue::queueMore() {
    const int64_t bytesAheadMax = SecondsAheadMax * bytesPerSecond_;
    const auto wantsMore = [&] {
        if (mix_ || playing_.size() < PlaysAheadMin) return true;
        return playing_.size() < PlaysAheadMax && queuedBytes_ < bytesAheadMax;
    };
    while (nextFile_ < files_.size() && wantsMore()) {
        const size_t index = nextFile_++;
        const std::string& file = files_[index];
        try {
            MixWave* wave = mixer_.OpenWave(file.c_str());
            try {
                mixer_.Play(mix_ ? static_cast<int32_t>(index) : 0, wave, notices_, 0, 0);
            } catch (const ESonomergeError&) {
                mixer_.FreeWave(wave);
                throw;
            }
            playing_.push_back(wave);
            queuedBytes_ += wave->header.bufferLength;
        } catch (const ESonomergeError& failure) {
            std::cerr << file << ": " << failure.what() << '\n';
            allPlayed_ = false;
        }
    }
    restartWatchdog();
}

// Should the device stop answering, the wait still ends.
void PlayQueue::restartWatchdog() {
    if (playing_.empty()) return;
    const int64_t wait = queuedBytes_ * 1000 / bytesPerSecond_ + GraceMilliseconds;
    watchdog_.start(static_cast<int>(std::min<int64_t>(wait, INT32_MAX)));
}

}  // namespace sonomerge::tools
