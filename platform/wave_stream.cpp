#include "platform/wave_stream.h"

namespace sonomerge::platform {

void WaveOutDevice::announceDone(WaveHeader* header) {
    header->flags.fetch_and(~WHDR_INQUEUE);
    header->flags.fetch_or(WHDR_DONE);
    if (callback_ != nullptr)
        PostMessage(callback_, MM_WOM_DONE, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(header));
}

}  // namespace sonomerge::platform
