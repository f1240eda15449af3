#pragma once
// A mixer on the offline device, with its own SONOMERGE.INI in a fresh configuration folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/offline_audio.h"
#include "platform/riff_file.h"
#include "classic_session.h"
#include "session.h"
#include "sonomerge/sonomerge.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace platform = sonomerge::platform;

namespace testing_support {

// A memory file over the image, as SonomergeOpenWave takes it with OpenFromMemory.
inline platform::MMIOINFO MemoryFileOf(const std::vector<uint8_t>& image) {
    platform::MMIOINFO info;
    info.fccIOProc = platform::FOURCC_MEM;
    info.pchBuffer = image.data();
    info.cchBuffer = int32_t(image.size());
    return info;
}

// The message text of what call raises, or "no failure".
template <typename Call>
std::string FailureOf(Call call) {
    try {
        call();
    } catch (const sonomerge::ESonomergeError& error) {
        return error.what();
    }
    return "no failure";
}

class OfflineMixerTest : public ::testing::Test {
protected:
    OfflineMixerTest() : config_("XDG_CONFIG_HOME", folder_.path().string()) {}

    ~OfflineMixerTest() override {
        if (sonomerge::ClassicSession()) sonomerge::SonomergeEndSession(sonomerge::ClassicSession());
        platform::offline::uninstall();
    }

    void WriteIni(const std::string& text) { folder_.write("SONOMERGE.INI", text); }
    void Install(const platform::offline::DeviceList& devices = {}) { platform::offline::install(devices); }

    sonomerge::hMixSession StartSession(const sonomerge::SessionConfig* config = nullptr) {
        if (!platform::offline::installed()) Install();
        return sonomerge::SonomergeInit(config);
    }

    const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
    ScopedEnvironment config_;
};

}  // namespace testing_support
