#pragma once
// Writing the game's data files beside the running program, and test pictures to put there.

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

namespace game::test {

// Empty dat/ and cg/ folders beside the program (it lives in a folder of its own).
void ResetDataFolders();
// dat/roll.dat with these lines (bytes as given) and CR LF line ends.
void WriteRollFile(const std::vector<std::string>& lines);
// dat/my.dat holding best score, start count and finished-run count.
void WriteRecordsFile(int best, int plays, int secret);
// A 24-bit Windows bitmap in cg/.
void WritePicture(std::string_view name, const QImage& picture);
void RemovePicture(std::string_view name);

// A picture whose pixels differ from each other and, for another seed, from that picture's.
QImage NumberedPicture(int width, int height, int seed);

// Text as the game's data files hold it.
std::string Cp932(const QString& text);

}  // namespace game::test
