#pragma once
// The result text of a finished run.

#include <QString>
#include <cstdint>

namespace game {

// Five lines joined by single carriage returns: the run's score, congratulations, an empty line,
// and the best score so far.
QString RunResultText(int32_t score, int32_t bestScore);

}  // namespace game
