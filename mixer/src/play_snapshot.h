#pragma once
// The plays that sound in one stretch of the stream, copied out of the channel table so that the
// callback mixes them with no lock held while the owner changes the table. Its nodes are copies
// of the table's, linked among themselves channel by channel, in the table's order; it is made
// with room for every node of the table's pool, so taking one never allocates.

#include <cstdint>
#include <vector>

#include "channel_table.h"
#include "node_pool.h"

namespace sonomerge {

class PlaySnapshot {
public:
    // Room for the table's channels and every node of its pool.
    explicit PlaySnapshot(const ChannelTable& channels)
        : nodes_(size_t(channels.PoolSize())), heads_(size_t(channels.Count())) {}

    // The plays of each channel that sound somewhere in [from, to): ended before from and
    // starting at to or later are left out.
    void Take(const ChannelTable& channels, int32_t from, int32_t to);

    // The first copied play of the channel; null for none. As ChannelTable::Queue.
    const PlayNode* Queue(int32_t channel) const { return heads_[size_t(channel)]; }
    int32_t Count() const { return int32_t(heads_.size()); }

private:
    std::vector<PlayNode> nodes_;
    std::vector<const PlayNode*> heads_;
};

}  // namespace sonomerge
