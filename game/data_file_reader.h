#pragma once
// Reads a data file of the game a buffer at a time, so that a file holds no more in memory than
// its parser keeps. The text ends at the file's end or at a Ctrl-Z byte, whatever follows it.

#include <array>
#include <filesystem>
#include <string_view>

namespace game {

class DataFileReader {
public:
    // Opens the file; throws GameDataError when it is missing, is no regular file or cannot be
    // opened. A FIFO is refused without waiting for a writer.
    explicit DataFileReader(const std::filesystem::path& file);
    // Reads bytes already in memory, as they would be read from a file.
    explicit DataFileReader(std::string_view bytes);
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    static constexpr int End = -1;

    // The next byte (0 to 255) without taking it, or End. Throws GameDataError on a read error.
    int peek();
    // Takes the byte that peek() shows.
    void skip() { pending_.remove_prefix(1); }

    const std::filesystem::path& file() const { return file_; }

private:
    bool refill();

    std::filesystem::path file_;
    int fd_ = -1;
    bool ended_ = false;
    std::string_view pending_;  // the bytes read and not yet taken
    std::array<char, 8192> buffer_{};
};

}  // namespace game
