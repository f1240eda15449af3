/*
 * Parses a text picture into full-colour pixels and can turn the result into an indexed image.
 * PictureParser goes through the header, the legend and the grid in that order, since the grid
 * needs the size, the legend and the base. The grid step then lays down the background, paints the
 * characters over it and puts the result on a canvas if one was asked for. A base picture is
 * loaded by the same route, one level deeper. Distinct colours are collected as they turn up, and
 * toIndexed uses that order for the palette.
 */
#include "picture_source.h"

#include "source_text.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// What one grid character stands for: a colour, or the base picture's pixel.
using LegendEntry = std::optional<Rgb>;

// The digits are checked first, so std::stoi can neither throw nor stop early. FF8000 gives 255,
// 128, 0.
Rgb parseColour(const SourceText& source, const SourceLine& line, const std::string& word) {
    if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        source.fail(line, "colour must be six hex digits RRGGBB, not \"" + word + "\"");
    const auto channel = [&](int at) { return static_cast<std::uint8_t>(std::stoi(word.substr(at, 2), nullptr, 16)); };
    return {channel(0), channel(2), channel(4)};
}

// A colour that comes again keeps its first place, so positions already given out stay valid as
// palette indexes.
void addColour(std::vector<Rgb>& colours, const Rgb& colour) {
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
}

// A base picture may itself have a base; a loop of them must not recurse forever.
constexpr int deepestBase = 8;

// Declared ahead because the parser calls it for a base picture and it in turn builds a parser.
Picture loadPictureAtDepth(const std::filesystem::path& path, int depth);

// Good for one parse() call, which moves the picture out.
class PictureParser {
public:
    PictureParser(const std::filesystem::path& path, int depth) : source_(path), depth_(depth) {}

    Picture parse() {
        const auto& lines = source_.lines();
        std::size_t i = 0;
        for (; i < lines.size() && !startsSection(lines[i], "legend"); ++i)
            if (!isCommentOrBlank(lines[i].text)) header(lines[i]);
        // size() accepts no width below 1, so 0 still means that no size line was read.
        if (picture_.width == 0) source_.fail("missing \"size W H\"");
        if (i == lines.size()) source_.fail("missing \"legend\"");
        for (++i; i < lines.size() && !startsSection(lines[i], "grid"); ++i)
            if (!isCommentOrBlank(lines[i].text)) legendLine(lines[i]);
        if (i == lines.size()) source_.fail("missing \"grid\"");
        // Rows are handed over raw: in the grid a comment or blank line counts as a row like the
        // rest, apart from blank ones at the end.
        grid(lines[i], std::vector<SourceLine>(lines.begin() + static_cast<long>(i) + 1, lines.end()));
        return std::move(picture_);
    }

private:
    static bool startsSection(const SourceLine& line, const std::string& name) {
        const auto words = splitWords(line.text);
        return !words.empty() && words.front() == name;
    }

    int number(const SourceLine& line, const std::string& word) const {
        try {
            return parseInteger(word);
        } catch (const std::invalid_argument& error) {
            source_.fail(line, error.what());
        }
    }

    void header(const SourceLine& line) {
        const auto words = splitWords(line.text);
        if (words[0] == "size" && words.size() == 3) {
            size(line, number(line, words[1]), number(line, words[2]));
        } else if (words[0] == "canvas" && words.size() == 4 && words[3].size() == 1) {
            canvas_ = {number(line, words[1]), number(line, words[2]), words[3][0]};
        } else if (words[0] == "base" && words.size() == 4) {
            // The picture asked for has depth 0, so up to eight bases can hang below it; the one
            // at depth 8 may not name another.
            if (depth_ == deepestBase) source_.fail(line, "base pictures nest too deep (a loop?)");
            // The file name is taken relative to this picture's folder, and the base comes back
            // finished, its own canvas included.
            base_ = loadPictureAtDepth(source_.path().parent_path() / words[1], depth_ + 1);
            // The point of the base that lands on this picture's top left corner: with 10 4, pixel
            // (2, 1) comes from (12, 5).
            baseOrigin_ = {number(line, words[2]), number(line, words[3])};
        } else {
            source_.fail(line, "expected \"size W H\", \"canvas W H c\" or \"base FILE X Y\"");
        }
    }

    void size(const SourceLine& line, int width, int height) {
        if (width <= 0 || height <= 0 || width > 4096 || height > 4096) source_.fail(line, "size out of range");
        picture_.width = width;
        picture_.height = height;
    }

    void legendLine(const SourceLine& line) {
        const auto words = splitWords(line.text);
        if (words[0].size() != 1 || words.size() < 2)
            source_.fail(line, "expected one character, then RRGGBB or \"keep\"");
        const char key = words[0][0];
        if (legend_.count(key)) source_.fail(line, std::string("character '") + key + "' is already in the legend");
        if (words[1] == "keep")
            legend_[key] = std::nullopt;
        else
            legend_[key] = parseColour(source_, line, words[1]);
    }

    void grid(const SourceLine& gridLine, std::vector<SourceLine> rows) {
        while (!rows.empty() && trimmed(rows.back().text).empty()) rows.pop_back();
        const auto words = splitWords(gridLine.text);
        int left = 0, top = 0;
        if (words.size() == 3) {
            left = number(gridLine, words[1]);
            top = number(gridLine, words[2]);
        } else if (words.size() != 1) {
            source_.fail(gridLine, "expected \"grid\" or \"grid X Y\"");
        }
        if (rows.empty()) source_.fail(gridLine, "the grid has no rows");
        const int gridWidth = static_cast<int>(rows.front().text.size());
        const int gridHeight = static_cast<int>(rows.size());
        // Touching the edge is allowed: in a picture 32 wide, a 4-wide grid fits at X 28 but not
        // at 29.
        if (left < 0 || top < 0 || left + gridWidth > picture_.width || top + gridHeight > picture_.height)
            source_.fail(gridLine, "the grid does not fit the picture");
        // Without a base or a position, a short grid is an error; with either, the pixels around
        // it keep the background.
        if (words.size() == 1 && !base_ && (gridWidth != picture_.width || gridHeight != picture_.height))
            source_.fail(gridLine, "the grid must be " + std::to_string(picture_.width) + " x " +
                                       std::to_string(picture_.height) + ", it is " + std::to_string(gridWidth) +
                                       " x " + std::to_string(gridHeight));
        // Must come before painting, as paint() leaves "keep" pixels untouched and reaches only
        // the grid's own area.
        fillBackground();
        for (int y = 0; y < gridHeight; ++y) {
            const SourceLine& row = rows[static_cast<std::size_t>(y)];
            if (static_cast<int>(row.text.size()) != gridWidth)
                source_.fail(row, "row is " + std::to_string(row.text.size()) + " characters, expected " +
                                      std::to_string(gridWidth));
            for (int x = 0; x < gridWidth; ++x) paint(row, left + x, top + y, row.text[static_cast<std::size_t>(x)]);
        }
        // Comes last, since it replaces picture_ with the canvas-sized one, while the grid's
        // checks and offsets use the first size.
        placeOnCanvas();
    }

    void fillBackground() {
        picture_.pixels.assign(static_cast<std::size_t>(picture_.width) * picture_.height, Rgb{});
        if (!base_) return;
        // The base's colours go in first and in its order, the cropped-away ones too, so they hold
        // the same palette indexes as in the base.
        for (const Rgb& colour : base_->colours) addColour(picture_.colours, colour);
        for (int y = 0; y < picture_.height; ++y)
            for (int x = 0; x < picture_.width; ++x) {
                const int bx = baseOrigin_.first + x, by = baseOrigin_.second + y;
                if (bx < 0 || by < 0 || bx >= base_->width || by >= base_->height)
                    source_.fail("the base picture is too small for the crop");
                pixel(x, y) = base_->at(bx, by);
            }
    }

    void paint(const SourceLine& row, int x, int y, char key) {
        const auto entry = legend_.find(key);
        if (entry == legend_.end()) source_.fail(row, std::string("character '") + key + "' is not in the legend");
        if (!entry->second) {
            if (!base_) source_.fail(row, "\"keep\" needs a base picture");
            return;
        }
        // A legend colour enters the list when first painted; one that neither the base, the grid
        // nor the canvas uses stays out.
        addColour(picture_.colours, *entry->second);
        pixel(x, y) = *entry->second;
    }

    // The picture sits at the top left: 30 x 20 on a 32 x 32 canvas leaves columns 30 and 31 and
    // rows 20 to 31 in the fill colour.
    void placeOnCanvas() {
        if (!canvas_) return;
        const auto background = legend_.find(canvas_->fill);
        if (background == legend_.end() || !background->second)
            source_.fail(std::string("canvas fill '") + canvas_->fill + "' is not a colour of the legend");
        if (canvas_->width < picture_.width || canvas_->height < picture_.height)
            source_.fail("the canvas is smaller than the picture");
        Picture placed{canvas_->width, canvas_->height, {}, picture_.colours};
        placed.pixels.assign(static_cast<std::size_t>(placed.width) * placed.height, *background->second);
        // Added after the picture's own colours, so a new fill takes the last index and moves
        // none.
        addColour(placed.colours, *background->second);
        for (int y = 0; y < picture_.height; ++y)
            for (int x = 0; x < picture_.width; ++x)
                placed.pixels[static_cast<std::size_t>(y) * placed.width + x] = picture_.at(x, y);
        picture_ = std::move(placed);
    }

    Rgb& pixel(int x, int y) { return picture_.pixels[static_cast<std::size_t>(y) * picture_.width + x]; }

    struct Canvas {
        int width, height;
        char fill;
    };

    SourceText source_;
    int depth_;
    Picture picture_;
    std::map<char, LegendEntry> legend_;
    std::optional<Canvas> canvas_;
    std::optional<Picture> base_;
    std::pair<int, int> baseOrigin_;
};

Picture loadPictureAtDepth(const std::filesystem::path& path, int depth) { return PictureParser(path, depth).parse(); }

}  // namespace

Picture loadPicture(const std::filesystem::path& path) { return loadPictureAtDepth(path, 0); }

IndexedImage toIndexed(const Picture& picture) {
    // Indexes are single bytes, and with more colours the copy below would run past the palette.
    if (picture.colours.size() > 256)
        throw SourceError("a picture may use at most 256 colours, this one uses " +
                          std::to_string(picture.colours.size()));
    IndexedImage image(picture.width, picture.height);
    std::copy(picture.colours.begin(), picture.colours.end(), image.palette.begin());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto found = std::find(picture.colours.begin(), picture.colours.end(), picture.at(x, y));
            image.at(x, y) = static_cast<std::uint8_t>(found - picture.colours.begin());
        }
    return image;
}
