/*
 * Parses the text of a render script into a list of ScriptCommand and offers two helpers that walk
 * such a list. ParseScript splits each line into words, and parseCommand picks the parser for the
 * first word, which checks the word count and fills in the fields its command uses. The parsers
 * report bad input by throwing ParseFailure, which ParseScript turns into a ScriptError with the
 * line number. The whole script is parsed before anything is returned, so one bad line means that
 * no command is run.
 */
#include "render_script.h"

#include <charconv>
#include <sstream>

#include "sonomerge/types.h"

namespace sonomerge::tools {
namespace {

using Words = std::vector<std::string>;

// Carries the message only, as the parsers do not know their line. It is not a std::exception, so
// a handler for those does not catch it.
struct ParseFailure {
    std::string message;
};

// Words end at white space and there is no quoting, so a name or a path with a space in it cannot
// be written in a script.
Words split(const std::string& line) {
    Words words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Both bounds are allowed values. The text must be a number to its last character: "5x", "+5" and
// a value beyond 64 bits all fail with the same message, which opens with what.
int64_t number(const std::string& text, int64_t lowest, int64_t highest, const char* what) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end || value < lowest || value > highest)
        throw ParseFailure{std::string(what) + " must be a number from " + std::to_string(lowest) + " to " +
                           std::to_string(highest) + ", not \"" + text + "\""};
    return value;
}

int32_t channelNumber(const std::string& text) {
    // Any channel number is passed on: the mixer says what it thinks of it.
    return static_cast<int32_t>(number(text, INT32_MIN, INT32_MAX, "a channel"));
}

ScriptCommand commandOf(ScriptCommand::Kind kind) {
    ScriptCommand command;
    command.kind = kind;
    return command;
}

// The counts include the command word itself, so "free NAME" is 2.
void expectCount(const Words& words, size_t lowest, size_t highest, const char* usage) {
    if (words.size() < lowest || words.size() > highest) throw ParseFailure{std::string("usage: ") + usage};
}

ScriptCommand parseActivate(const Words& words) {
    expectCount(words, 2, 2, "activate on|off");
    if (words[1] != "on" && words[1] != "off") throw ParseFailure{"usage: activate on|off"};
    ScriptCommand command = commandOf(ScriptCommand::Kind::Activate);
    command.on = words[1] == "on";
    return command;
}

ScriptCommand parseOpen(const Words& words) {
    constexpr const char* usage = "open N | open all | open count N";
    expectCount(words, 2, 3, usage);
    ScriptCommand command = commandOf(ScriptCommand::Kind::Open);
    // The word count is part of each test. "open all 3" matches no branch and gets the usage,
    // while "open count" without its number reaches the third branch and fails because "count" is
    // no channel number.
    if (words[1] == "all" && words.size() == 2) {
        command.mode = ChannelAll;
    } else if (words[1] == "count" && words.size() == 3) {
        command.mode = ChannelCount;
        command.channel = channelNumber(words[2]);
    } else if (words.size() == 2) {
        command.mode = ChannelSingle;
        command.channel = channelNumber(words[1]);
    } else {
        throw ParseFailure{std::string("usage: ") + usage};
    }
    return command;
}

// flush and close name one channel or all of them.
ScriptCommand parseChannelTarget(ScriptCommand::Kind kind, const std::string& word) {
    ScriptCommand command = commandOf(kind);
    if (word == "all")
        command.flags = ChannelAll;
    else
        command.channel = channelNumber(word);
    return command;
}

ScriptCommand parseFlush(const Words& words) {
    expectCount(words, 2, 3, "flush N|all [noremix]");
    ScriptCommand command = parseChannelTarget(ScriptCommand::Kind::Flush, words[1]);
    if (words.size() == 3) {
        if (words[2] != "noremix") throw ParseFailure{"usage: flush N|all [noremix]"};
        // Added with |= because parseChannelTarget may already have put ChannelAll into the flags.
        command.flags |= FlushNoRemix;
    }
    return command;
}

ScriptCommand parseClose(const Words& words) {
    expectCount(words, 2, 2, "close N|all");
    return parseChannelTarget(ScriptCommand::Kind::Close, words[1]);
}

ScriptCommand parseLoad(const Words& words) {
    expectCount(words, 3, 4, "load NAME FILE [memory]");
    if (words.size() == 4 && words[3] != "memory") throw ParseFailure{"usage: load NAME FILE [memory]"};
    ScriptCommand command = commandOf(ScriptCommand::Kind::Load);
    command.name = words[1];
    command.file = words[2];
    // The check above has settled that a fourth word can only be "memory", so the count is enough.
    command.memory = words.size() == 4;
    return command;
}

ScriptCommand parsePlay(const Words& words) {
    constexpr const char* usage = "play CH NAME [replace] [any] [wait] [loops=N] [notify]";
    // Nine words are the three fixed ones and six options: the five in the usage and "immediate",
    // which is still accepted but not listed.
    expectCount(words, 3, 9, usage);
    ScriptCommand command = commandOf(ScriptCommand::Kind::Play);
    command.channel = channelNumber(words[1]);
    command.name = words[2];
    // Options may come in any order. Repeating a flag changes nothing, and the last "loops="
    // counts. Its number starts after six characters, so "loops=3" yields "3", and it is held to
    // LoopForever before it is cut to 16 bits.
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "replace")
            command.flags |= PlayReplace;
        else if (word == "any")
            command.flags |= PlayAnyChannel;
        else if (word == "immediate")
            command.flags |= PlayImmediate;
        else if (word == "wait")
            command.flags |= PlayWait;
        else if (word == "notify")
            command.notify = true;
        else if (word.starts_with("loops="))
            command.loops = static_cast<uint16_t>(number(word.substr(6), 0, LoopForever, "loops"));
        else
            throw ParseFailure{"unknown play option \"" + word + "\"; " + usage};
    }
    return command;
}

ScriptCommand parseFree(const Words& words) {
    expectCount(words, 2, 2, "free NAME");
    ScriptCommand command = commandOf(ScriptCommand::Kind::Free);
    command.name = words[1];
    return command;
}

ScriptCommand parseRun(const Words& words) {
    expectCount(words, 2, 2, "run BYTES");
    ScriptCommand command = commandOf(ScriptCommand::Kind::Run);
    // The upper bound makes the cast lossless. Whether the bytes are whole frames cannot be told
    // here, as the frame size is known only once there is a mixer.
    command.bytes = static_cast<uint32_t>(number(words[1], 0, UINT32_MAX, "BYTES"));
    return command;
}

ScriptCommand parseEnd(const Words& words) {
    expectCount(words, 1, 1, "end");
    return commandOf(ScriptCommand::Kind::End);
}

ScriptCommand parseCommand(const Words& words) {
    // There is a first word, because ParseScript skips lines without any.
    const std::string& verb = words[0];
    if (verb == "activate") return parseActivate(words);
    if (verb == "open") return parseOpen(words);
    if (verb == "flush") return parseFlush(words);
    if (verb == "close") return parseClose(words);
    if (verb == "load") return parseLoad(words);
    if (verb == "play") return parsePlay(words);
    if (verb == "free") return parseFree(words);
    if (verb == "run") return parseRun(words);
    if (verb == "end") return parseEnd(words);
    throw ParseFailure{"unknown command \"" + verb + "\""};
}

// A Mixer holds its output while it lives, opens channels one by one and always re-mixes.
void expectMixerCall(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    // Runs on a command that is already parsed, so a malformed one gets its ordinary usage message
    // first, and "activate on" gets this one.
    if (command.kind == Kind::Activate) throw ParseFailure{"activate is a classic call: a Mixer holds its output"};
    if (command.kind == Kind::Open && command.mode == ChannelCount)
        throw ParseFailure{"open count is a classic call; usage: open N|all"};
    if (command.kind == Kind::Flush && (command.flags & FlushNoRemix))
        throw ParseFailure{"noremix is a classic flag; usage: flush N|all"};
}

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, ScriptError& error, ScriptCalls calls) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and comments are counted too, so that the number in a message is the line's
        // place in the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const Words words = split(line);
        // Leading blanks are gone by now, so an indented "# note" or "#note" is a comment as well.
        // A # further on is an ordinary word: "free a # old" fails on its word count.
        if (words.empty() || words[0].starts_with("#")) continue;
        try {
            ScriptCommand command = parseCommand(words);
            if (calls == ScriptCalls::Mixer) expectMixerCall(command);
            command.line = lineNumber;
            commands.push_back(std::move(command));
        } catch (const ParseFailure& failure) {
            // The first bad line ends the parse, and the commands gathered so far are dropped.
            error = {lineNumber, failure.message};
            return std::nullopt;
        }
    }
    return commands;
}

// A command that throws a std::exception is reported under its script line and the next one still
// runs; the caller is told of failures only through errors.
void RunCommands(const std::vector<ScriptCommand>& commands, std::ostream& errors,
                 const std::function<void(const ScriptCommand&)>& execute) {
    for (const ScriptCommand& command : commands) {
        try {
            execute(command);
        } catch (const std::exception& failure) {
            errors << "line " << command.line << ": " << failure.what() << '\n';
        }
    }
}

// Adds in 64 bits, since a single run may come close to 4 GiB: two runs of 3,000,000,000 bytes
// make 6,000,000,000, which 32 bits would wrap to a total that looks acceptable.
uint64_t EmittedBytes(const std::vector<ScriptCommand>& commands) {
    uint64_t total = 0;
    for (const ScriptCommand& command : commands)
        if (command.kind == ScriptCommand::Kind::Run) total += command.bytes;
    return total;
}

}  // namespace sonomerge::tools
