// The component's Channels mask opens and closes exactly the channels whose bits change.

#include "sonomerge/component.h"

#include "platform/offline_audio.h"
#include "session.h"

#include <gtest/gtest.h>

#include <bit>
#include <ostream>

namespace sonomerge {
namespace {

struct MaskCase {
    const char* name;
    uint8_t before;
    uint8_t after;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

// The pairs cover opening only, closing only and both in one call: Swap goes from channels 0 and 2
// to channels 1 and 3.
const MaskCase MaskCases[] = {
    {"FirstChannel", 0x00, 0x01}, {"OneMore", 0x01, 0x03},     {"OneLess", 0x03, 0x01},     {"Swap", 0x05, 0x0A},
    {"LastChannel", 0x01, 0x80},  {"AllFromSome", 0x05, 0xFF}, {"NoneFromAll", 0xFF, 0x00}, {"SomeFromAll", 0xFF, 0x81},
};

class ComponentChannels : public ::testing::TestWithParam<MaskCase> {
protected:
    // The offline device is installed before the test body makes its mixer and removed after that
    // mixer is gone.
    ComponentChannels() { platform::offline::install(); }
    ~ComponentChannels() override { platform::offline::uninstall(); }

    // Asks the session about each channel instead of the component's property, so the two can be
    // checked against each other.
    uint8_t openChannels(const TSonomerge& mixer) const {
        uint8_t open = 0;
        for (int channel = 0; channel < ChannelCountMax; ++channel) {
            if (mixer.Session()->Channels().IsOpen(channel)) open |= uint8_t(1u << channel);
        }
        return open;
    }
};

TEST_P(ComponentChannels, OpenChannelsFollowTheMask) {
    TSonomerge mixer;
    mixer.SetChannels(GetParam().before);
    // An assertion, because the change tested next means nothing from a wrong starting mask.
    ASSERT_EQ(openChannels(mixer), GetParam().before);

    mixer.SetChannels(GetParam().after);

    EXPECT_EQ(openChannels(mixer), GetParam().after);
    EXPECT_EQ(mixer.Channels(), GetParam().after);
    // The session's own count must agree with the bits: 0x81 gives 2.
    EXPECT_EQ(mixer.Session()->Channels().OpenCount(), std::popcount(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Component, ComponentChannels, ::testing::ValuesIn(MaskCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sonomerge
