/*
 * Reads a note text into a Tune with absolute tick positions. parse() switches between two states:
 * setting lines are applied at once, while the words after "notes" are collected until the next
 * "track" line or the end of the text. finishTrack() then spells out the repeats and walks the
 * words with a running position, length and velocity, adding notes to the newest track. An error
 * ends the load with a SourceError.
 */
#include "tune_text.h"

#include "source_text.h"

#include <algorithm>
#include <cctype>

// Uses the sounding lengths, already shortened by legato, so a closing rest or the gap after the
// last note is not counted. Without notes the result is 0.
int Tune::endTick() const {
    int end = 0;
    for (const TuneTrack& track : tracks)
        for (const Note& note : track.notes) end = std::max(end, note.start + note.length);
    return end;
}

namespace {

// A note word with the line it came from, after repeats are spelled out.
struct Word {
    // Points into the parser's SourceText, whose lines do not change after loading. Repeated
    // copies share it, so an error names the line as written.
    const SourceLine* line;
    std::string text;
};

class TuneParser {
public:
    explicit TuneParser(const std::filesystem::path& path) : source_(path) {}

    Tune parse() {
        std::vector<Word> words;
        for (const SourceLine& line : source_.lines()) {
            const std::string body = trimmed(line.text.substr(0, commentStart(line.text)));
            if (body.empty()) continue;
            const auto parts = splitWords(body);
            // Inside the notes, a line that does not start with "track" is taken as note words, so
            // a setting placed there fails as a note.
            if (inNotes_ && parts.front() != "track") {
                for (const std::string& part : parts) words.push_back({&line, part});
                continue;
            }
            if (inNotes_) {
                // The old track must be finished before setting() appends the next one and resets
                // legato_, because finishTrack() works on tracks.back() and the current legato_.
                finishTrack(words);
                words.clear();
            }
            setting(line, parts);
        }
        if (inNotes_) finishTrack(words);
        if (tune_.tracks.empty()) source_.fail("no track");
        return tune_;
    }

private:
    static std::size_t commentStart(const std::string& text) {
        // '#' opens a comment only at the start of a word, so c#4 stays a note.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) return i;
        return text.size();
    }

    int number(const SourceLine& line, const std::string& word, int low, int high) const {
        int value = 0;
        try {
            value = parseInteger(word);
        } catch (const std::invalid_argument& error) {
            source_.fail(line, error.what());
        }
        if (value < low || value > high)
            source_.fail(line, word + " is outside " + std::to_string(low) + ".." + std::to_string(high));
        return value;
    }

    void setting(const SourceLine& line, const std::vector<std::string>& parts) {
        const std::string& key = parts.front();
        const auto needs = [&](std::size_t count) {
            if (parts.size() != count + 1)
                source_.fail(line, "\"" + key + "\" takes " + std::to_string(count) + " value(s)");
        };
        if (key == "track") {
            needs(1);
            tune_.tracks.emplace_back().name = parts[1];
            legato_ = 90;
            return;
        }
        if (key == "tempo") {
            needs(1);
            tune_.tempo = number(line, parts[1], 20, 300);
            return;
        }
        if (key == "time") {
            needs(2);
            tune_.beatsPerBar = number(line, parts[1], 1, 16);
            tune_.beatUnit = number(line, parts[2], 1, 16);
            // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4 and fails. The
            // units this leaves, 1 to 16, divide the 1920 ticks of a whole note exactly.
            if (tune_.beatUnit & (tune_.beatUnit - 1)) source_.fail(line, "the beat unit must be a power of two");
            return;
        }
        if (tune_.tracks.empty())
            source_.fail(line, "\"" + key + "\" belongs to a track; start one with \"track NAME\"");
        TuneTrack& track = tune_.tracks.back();
        if (key == "notes") {
            needs(0);
            inNotes_ = true;
        } else if (key == "channel") {
            needs(1);
            track.channel = number(line, parts[1], 1, 16) - 1;
        } else if (key == "program") {
            needs(1);
            track.program = number(line, parts[1], 1, 128) - 1;
        } else if (key == "volume") {
            needs(1);
            track.volume = number(line, parts[1], 0, 127);
        } else if (key == "pan") {
            needs(1);
            track.pan = number(line, parts[1], 0, 127);
        } else if (key == "legato") {
            needs(1);
            legato_ = number(line, parts[1], 10, 100);
        } else {
            source_.fail(line, "unknown setting \"" + key + "\"");
        }
    }

    // Spells out ( ... )xN groups, nested or not.
    std::vector<Word> expand(const std::vector<Word>& words, std::size_t& at, bool inGroup) const {
        std::vector<Word> out;
        while (at < words.size()) {
            const Word& word = words[at++];
            if (word.text == "(") {
                // The inner call leaves "at" just past the closing word, which is therefore at -
                // 1. ")x3" gives three copies, a bare ")" one.
                const auto group = expand(words, at, true);
                const Word& close = words[at - 1];
                int times = 1;
                if (close.text.size() > 2) times = number(*close.line, close.text.substr(2), 1, 64);
                for (int i = 0; i < times; ++i) out.insert(out.end(), group.begin(), group.end());
            } else if (word.text.starts_with(")")) {
                if (!inGroup) source_.fail(*word.line, "\")\" without \"(\"");
                if (word.text.size() != 1 && word.text[1] != 'x')
                    source_.fail(*word.line, "a group ends with \")\" or \")xN\"");
                return out;
            } else {
                out.push_back(word);
            }
        }
        if (inGroup) source_.fail("a \"(\" group is never closed");
        return out;
    }

    // c4 is 12 * 5 + 0 = 60 and f#5 is 12 * 6 + 5 + 1 = 78. The first letter is the note and only
    // the second can be a flat, so bb4 is 70. Octave 9 runs past the MIDI range: g9 is 127 and g#9
    // fails.
    int key(const Word& word, const std::string& name) const {
        static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
        if (name.empty() || name[0] < 'a' || name[0] > 'g')
            source_.fail(*word.line, "not a note: \"" + word.text + "\"");
        int semitone = steps[name[0] - 'a'];
        std::size_t at = 1;
        if (at < name.size() && (name[at] == '#' || name[at] == 'b')) semitone += name[at++] == '#' ? 1 : -1;
        const int octave = number(*word.line, name.substr(at), 0, 9);
        const int midiKey = 12 * (octave + 1) + semitone;
        if (midiKey < 0 || midiKey > 127) source_.fail(*word.line, "note out of range: \"" + word.text + "\"");
        return midiKey;
    }

    int duration(const Word& word, const std::string& text) const {
        const bool dotted = text.ends_with(".");
        const int divisor = number(*word.line, dotted ? text.substr(0, text.size() - 1) : text, 1, 32);
        // /3 divides 1920 evenly but is no power of two, so it fails. The shortest, /32, is 60
        // ticks, so dotted values stay whole too: "8." gives 240 * 3 / 2 = 360.
        if ((4 * tune_.division) % divisor || (divisor & (divisor - 1)))
            source_.fail(*word.line, "durations are /1, /2, /4, /8, /16 or /32, dotted or not");
        const int ticks = 4 * tune_.division / divisor;
        return dotted ? ticks * 3 / 2 : ticks;
    }

    void finishTrack(const std::vector<Word>& written) {
        std::size_t at = 0;
        const std::vector<Word> words = expand(written, at, false);
        TuneTrack& track = tune_.tracks.back();
        // In 6/8 a bar is 6 * 4 * 480 / 8 = 1440 ticks.
        const int barTicks = tune_.beatsPerBar * 4 * tune_.division / tune_.beatUnit;
        // Length and velocity carry over from word to word and start afresh in each track: in
        // "c4/8 d4" both notes are eighths.
        int position = 0, barStart = 0, length = tune_.division, velocity = 80, bar = 1;
        for (const Word& word : words) {
            const std::string& text = word.text;
            if (text == "|") {
                // Tested only where a bar line stands, so the last bar goes unchecked unless a "|"
                // follows it.
                if (position - barStart != barTicks)
                    source_.fail(*word.line, "bar " + std::to_string(bar) + " of track " + track.name + " holds " +
                                                 std::to_string(position - barStart) + " ticks, not " +
                                                 std::to_string(barTicks));
                barStart = position;
                ++bar;
                continue;
            }
            if (text.size() > 1 && text[0] == 'v' && std::isdigit(static_cast<unsigned char>(text[1]))) {
                velocity = number(*word.line, text.substr(1), 1, 127);
                continue;
            }
            // With no slash this is npos, so substr() below takes the whole word and the length
            // stays as it was.
            const auto slash = text.rfind('/');
            const std::string pitches = text.substr(0, slash);
            if (slash != std::string::npos) length = duration(word, text.substr(slash + 1));
            if (pitches != "r") {
                const auto names = chordNames(pitches);
                // A word such as "/4" leaves no names and would otherwise pass as a silent rest.
                if (names.empty()) source_.fail(*word.line, "not a note: \"" + text + "\"");
                for (const std::string& name : names)
                    track.notes.push_back({position, std::max(1, length * legato_ / 100), key(word, name), velocity});
            }
            // Legato shortens the sound, not the step: a quarter at 90 sounds for 432 ticks, and
            // the next word starts 480 later.
            position += length;
        }
        // Lets parse() read the next track's lines as settings again.
        inNotes_ = false;
    }

    // A chord is its notes joined by '+': c4+e4+g4/2.
    static std::vector<std::string> chordNames(std::string pitches) {
        std::replace(pitches.begin(), pitches.end(), '+', ' ');
        return splitWords(pitches);
    }

    SourceText source_;
    Tune tune_;
    bool inNotes_ = false;
    int legato_ = 90;
};

}  // namespace

Tune loadTune(const std::filesystem::path& path) { return TuneParser(path).parse(); }
