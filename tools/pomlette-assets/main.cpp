// pomlette-assets: turns the readable sources under assets/ into the game's files.
#include "bmp_writer.h"
#include "dither_strip.h"
#include "midi_writer.h"
#include "output_file.h"
#include "picture_source.h"
#include "png_writer.h"
#include "records_file.h"
#include "roll_encoder.h"
#include "sound_recipe.h"
#include "synthesizer.h"
#include "tune_text.h"
#include "wav_writer.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

using Command = std::function<void(const fs::path& source, const fs::path& output)>;

// The output's extension picks the format: exactly .png goes through the icon writer at the
// picture's own size, and the rest become an indexed bitmap, which fails past 256 colours.
void picture(const fs::path& source, const fs::path& output) {
    const Picture drawn = loadPicture(source);
    if (output.extension() == ".png")
        writeIconPng(drawn, output);
    else
        writeFile(output, encodeBmp(toIndexed(drawn)));
}

void dither(const fs::path& source, const fs::path& output) {
    writeFile(output, encodeBmp(makeDitherStrip(loadDitherMatrix(source))));
}

void sound(const fs::path& source, const fs::path& output) {
    const SoundRecipe recipe = loadSoundRecipe(source);
    writeFile(output, encodeWav(synthesize(recipe), recipe.rate, recipe.bits));
}

void tune(const fs::path& source, const fs::path& output) { writeFile(output, encodeMidi(loadTune(source))); }

// Passes the path on rather than loaded text, as encodeRoll reads and checks the source itself.
void roll(const fs::path& source, const fs::path& output) { writeFile(output, encodeRoll(source)); }

// The window icon at one of the desktop's square sizes.
void icon(const std::string& edge, const fs::path& source, const fs::path& output) {
    int size = 0;
    // from_chars stops at the first character that is no digit, so "32x" yields 32 with end short
    // of the string's end, and the test below turns it down. An empty string or a number too big
    // for int comes back as a failure.
    const auto [end, failure] = std::from_chars(edge.data(), edge.data() + edge.size(), size);
    if (failure != std::errc() || end != edge.data() + edge.size() || size < 1 || size > 1024)
        throw std::runtime_error("icon size " + edge + " is not a number from 1 to 1024");
    writeIconPng(loadPicture(source), output, size);
}

int usage() {
    std::fputs(
        "usage: pomlette-assets picture|dither|sound|tune|roll SOURCE OUTPUT\n"
        "       pomlette-assets icon SIZE SOURCE OUTPUT   (a square PNG, scaled pixel by pixel)\n"
        "       pomlette-assets records OUTPUT   (writes fresh records only when OUTPUT is absent)\n",
        stderr);
    // Status 2 marks a wrong call; a run that fails returns 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, Command> commands{
        {"picture", picture}, {"dither", dither}, {"sound", sound}, {"tune", tune}, {"roll", roll}};
    try {
        // records and icon take other arguments than the commands in the table, so they are
        // matched first, by count and name.
        if (argc == 3 && std::string(argv[1]) == "records") {
            writeFreshRecords(argv[2]);
            return 0;
        }
        if (argc == 5 && std::string(argv[1]) == "icon") {
            icon(argv[2], argv[3], argv[4]);
            return 0;
        }
        // A wrong argument count is treated like an unknown name, so both end in usage().
        const auto command = argc == 4 ? commands.find(argv[1]) : commands.end();
        if (command == commands.end()) return usage();
        command->second(argv[2], argv[3]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pomlette-assets: %s\n", error.what());
        // A half-written file must not pass for a good one at the next build.
        if (argc == 4 || argc == 5) {
            // An argc of 4 or 5 means that the last argument is OUTPUT. The records command has 3
            // and is left out, so a failure there does not delete existing scores here. The
            // error_code keeps a failed removal from throwing inside the handler.
            std::error_code ignored;
            std::filesystem::remove(argv[argc - 1], ignored);
        }
        return 1;
    }
}
