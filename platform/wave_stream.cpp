/*
 * Hands a finished block back: the flags change before the message is posted, so its handler finds
 * WHDR_INQUEUE already clear.
 */
#include "platform/wave_stream.h"

namespace sonomerge::platform {

void WaveOutDevice::announceDone(WaveHeader* header, bool lost) {
    header->flags.fetch_and(~WHDR_INQUEUE);
    header->flags.fetch_or(lost ? WHDR_DONE | WHDR_LOST : WHDR_DONE);
    if (callback_ != nullptr)
        PostMessage(callback_, MM_WOM_DONE, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(header));
}

}  // namespace sonomerge::platform
