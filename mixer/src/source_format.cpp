/*
 * Gives the size in bytes of one decoded sample, on which the frame size in the header rests, and
 * picks the encoding of the output from its bit depth.
 */
#include "source_format.h"

namespace sonomerge {

uint32_t SourceFormat::SampleBytes() const {
    switch (encoding) {
        case SampleEncoding::Unsigned8:
            return 1;
        case SampleEncoding::Signed16:
            return 2;
        case SampleEncoding::Signed24:
            return 3;
        case SampleEncoding::Signed32:
        case SampleEncoding::Float32:
            return 4;
        case SampleEncoding::Float64:
            return 8;
    }
    return 1;
}

SampleEncoding OutputEncoding(const platform::WaveFormat& output) {
    // Every depth other than 16 is taken as unsigned 8-bit.
    return output.bitsPerSample == 16 ? SampleEncoding::Signed16 : SampleEncoding::Unsigned8;
}

}  // namespace sonomerge
