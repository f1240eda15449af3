/*
 * Turns the text description of a sound effect into a checked SoundRecipe. Keys before the first
 * [voice] line set properties of the whole effect; after it, a key goes to the voice opened last,
 * so the order of lines decides what a key means. Syntax and number errors stop the load at the
 * line that holds them, while limits and missing parts are tested once at the end, when unset keys
 * have kept their defaults and later lines have replaced earlier ones.
 */
#include "sound_recipe.h"

#include "source_text.h"

#include <map>
#include <sstream>

namespace {

class SoundParser {
public:
    explicit SoundParser(const std::filesystem::path& path) : source_(path) {}

    SoundRecipe parse() {
        for (const SourceLine& line : source_.lines()) {
            if (isCommentOrBlank(line.text)) continue;
            const std::string body = trimmed(line.text);
            if (body == "[voice]") {
                recipe_.voices.emplace_back();
                continue;
            }
            // Only the first '=' splits the line, and '#' opens a comment only as the first
            // character after leading blanks, so "rate = 22050 # low" fails as a number.
            const auto equals = body.find('=');
            if (equals == std::string::npos) source_.fail(line, "expected \"key = value\" or \"[voice]\"");
            const std::string key = trimmed(body.substr(0, equals));
            const std::string value = trimmed(body.substr(equals + 1));
            // parseInteger() and parseNumber() know no line, so their std::invalid_argument is
            // caught here and reported with one. A SourceError thrown by fail() is a
            // runtime_error, not an invalid_argument, and passes through unchanged.
            try {
                if (recipe_.voices.empty())
                    effectKey(line, key, value);
                else
                    voiceKey(line, recipe_.voices.back(), key, value);
            } catch (const std::invalid_argument& error) {
                source_.fail(line, error.what());
            }
        }
        check();
        return recipe_;
    }

private:
    void effectKey(const SourceLine& line, const std::string& key, const std::string& value) {
        if (key == "rate")
            recipe_.rate = parseInteger(value);
        else if (key == "bits")
            recipe_.bits = parseInteger(value);
        else if (key == "channels")
            recipe_.channels = parseInteger(value);
        else if (key == "length")
            recipe_.length = parseNumber(value);
        else if (key == "peak")
            recipe_.peak = parseNumber(value);
        else if (key == "fade")
            recipe_.fade = parseNumber(value);
        else
            source_.fail(line, "unknown key \"" + key + "\" before the first [voice]");
    }

    // A key given twice in one voice overwrites the earlier value; pitch and level replace the
    // whole list of points. Effect keys such as "rate" are unknown here, so they cannot follow a
    // [voice] line.
    void voiceKey(const SourceLine& line, Voice& voice, const std::string& key, const std::string& value) {
        if (key == "wave")
            voice.wave = waveform(line, value);
        else if (key == "start")
            voice.start = parseNumber(value);
        else if (key == "pitch")
            voice.pitch = breakpoints(line, value);
        else if (key == "level")
            voice.level = breakpoints(line, value);
        else if (key == "vibrato")
            vibrato(line, voice, value);
        else if (key == "lowpass")
            voice.lowpass = parseNumber(value);
        else if (key == "highpass")
            voice.highpass = parseNumber(value);
        else if (key == "pan")
            voice.pan = parseNumber(value);
        else
            source_.fail(line, "unknown voice key \"" + key + "\"");
    }

    Waveform waveform(const SourceLine& line, const std::string& name) const {
        static const std::map<std::string, Waveform> names{{"sine", Waveform::Sine},
                                                           {"triangle", Waveform::Triangle},
                                                           {"square", Waveform::Square},
                                                           {"saw", Waveform::Saw},
                                                           {"noise", Waveform::Noise}};
        const auto found = names.find(name);
        if (found == names.end())
            source_.fail(line, "unknown wave \"" + name + "\" (sine, triangle, square, saw, noise)");
        return found->second;
    }

    // "t v, t v, ..." with times rising.
    std::vector<Breakpoint> breakpoints(const SourceLine& line, const std::string& value) const {
        std::vector<Breakpoint> points;
        std::istringstream stream(value);
        // Each piece between commas must hold two words: "0 440, 0.5 220" gives two points, while
        // an empty piece between two commas fails.
        for (std::string pair; std::getline(stream, pair, ',');) {
            const auto words = splitWords(pair);
            if (words.size() != 2) source_.fail(line, "a breakpoint is \"time value\"");
            const Breakpoint point{parseNumber(words[0]), parseNumber(words[1])};
            // Equal times fail too, since envelope() divides by the gap between neighbouring
            // points.
            if (!points.empty() && point.time <= points.back().time) source_.fail(line, "breakpoint times must rise");
            points.push_back(point);
        }
        if (points.empty()) source_.fail(line, "no breakpoints");
        return points;
    }

    void vibrato(const SourceLine& line, Voice& voice, const std::string& value) const {
        const auto words = splitWords(value);
        if (words.size() != 2) source_.fail(line, "vibrato is \"rate depth\"");
        voice.vibratoRate = parseNumber(words[0]);
        voice.vibratoDepth = parseNumber(words[1]);
    }

    void check() const {
        if (recipe_.rate != 11025 && recipe_.rate != 22050 && recipe_.rate != 44100)
            source_.fail("rate must be 11025, 22050 or 44100");
        if (recipe_.bits != 8 && recipe_.bits != 16) source_.fail("bits must be 8 or 16");
        if (recipe_.channels != 1 && recipe_.channels != 2) source_.fail("channels must be 1 or 2");
        if (recipe_.length < 0.1 || recipe_.length > 1.5) source_.fail("length must be 0.1 to 1.5 seconds");
        if (recipe_.peak <= 0 || recipe_.peak > 0.95) source_.fail("peak must be above 0 and at most 0.95");
        // The two fades may meet but not overlap: a length of 0.5 allows a fade of up to 0.25
        // seconds.
        if (recipe_.fade <= 0 || recipe_.fade * 2 > recipe_.length)
            source_.fail("fade must be above 0 and fit twice into the length");
        if (recipe_.voices.empty()) source_.fail("no [voice]");
        for (const Voice& voice : recipe_.voices) {
            // renderVoice() takes a voice's end from its last level point, so the list must not be
            // empty.
            if (voice.level.empty()) source_.fail("every voice needs a level");
            if (voice.wave != Waveform::Noise && voice.pitch.empty()) source_.fail("every tone needs a pitch");
            // Glides use ratios of pitches and oscillator() divides by the frequency, so zero
            // cannot be allowed. A noise voice's pitch goes unused but is checked as well.
            for (const Breakpoint& point : voice.pitch)
                if (point.value <= 0) source_.fail("pitches must be above 0 Hz");
        }
    }

    SourceText source_;
    SoundRecipe recipe_;
};

}  // namespace

SoundRecipe loadSoundRecipe(const std::filesystem::path& path) { return SoundParser(path).parse(); }
