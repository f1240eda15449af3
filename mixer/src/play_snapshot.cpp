/*
 * Copies the plays overlapping a range into the snapshot's own nodes, which are filled again from
 * the first on each take and shared by all channels.
 */
#include "play_snapshot.h"

namespace sonomerge {

void PlaySnapshot::Take(const ChannelTable& channels, int32_t from, int32_t to) {
    int count = 0;
    for (int channel = 0; channel < Count(); ++channel) {
        PlayNode* last = nullptr;
        heads_[channel] = nullptr;
        for (const PlayNode* node = channels.Queue(channel); node; node = node->next) {
            if (node->endPosition <= from) continue;
            // The queue is in start order: the rest start later still.
            if (node->startPosition >= to) break;
            PlayNode& copy = nodes_[count++];
            copy = *node;
            // The copied link still points into the live table; it stays cut until a next copy
            // exists.
            copy.next = nullptr;
            if (last)
                last->next = &copy;
            else
                heads_[channel] = &copy;
            last = &copy;
        }
    }
}

}  // namespace sonomerge
