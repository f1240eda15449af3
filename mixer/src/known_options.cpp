#include "known_options.h"

#include <string>
#include <tuple>

#include "sonomerge/error.h"

namespace sonomerge {
namespace {

// A field and the first revision of the options that holds it.
template <class Options, class Value>
struct Field {
    uint32_t since;
    Value Options::*member;
};
// Spelled out for compilers without the deduction of aggregates' arguments (clang 14).
template <class Options, class Value>
Field(uint32_t, Value Options::*) -> Field<Options, Value>;

// Every field, in the order of the header. A field added later is appended here with the
// revision that brought it.
constexpr std::tuple MixerFields{
    Field{1, &MixerOptions::stereo},           Field{1, &MixerOptions::rate},
    Field{1, &MixerOptions::output},           Field{1, &MixerOptions::outputName},
    Field{1, &MixerOptions::channels},         Field{1, &MixerOptions::bits},
    Field{1, &MixerOptions::readIni},          Field{1, &MixerOptions::deviceBufferMs},
    Field{1, &MixerOptions::wholeFactorRates}, Field{1, &MixerOptions::offline},
    Field{1, &MixerOptions::rampMs},           Field{2, &MixerOptions::channelCount},
    Field{2, &MixerOptions::maxPlays},
};

constexpr std::tuple PlayFields{
    Field{1, &PlayOptions::replace},  Field{1, &PlayOptions::anyChannel}, Field{1, &PlayOptions::wait},
    Field{1, &PlayOptions::loops},    Field{1, &PlayOptions::volume},     Field{1, &PlayOptions::pan},
    Field{1, &PlayOptions::fadeInMs},
};

template <class Options, class Fields>
Options Known(const Options& given, uint32_t revision, const Fields& fields, const char* name) {
    if (revision == 0 || revision > Options::revision)
        throw Error(Errc::InvalidArgument, "Unknown " + std::string(name) + " revision " + std::to_string(revision) +
                                               ": this library reads revision " + std::to_string(Options::revision) +
                                               " and earlier");
    Options known;
    std::apply(
        [&](const auto&... field) {
            ((field.since <= revision ? void(known.*field.member = given.*field.member) : void()), ...);
        },
        fields);
    return known;
}

}  // namespace

MixerOptions KnownOptions(const MixerOptions& given, uint32_t revision) {
    return Known(given, revision, MixerFields, "MixerOptions");
}

PlayOptions KnownOptions(const PlayOptions& given, uint32_t revision) {
    return Known(given, revision, PlayFields, "PlayOptions");
}

}  // namespace sonomerge
