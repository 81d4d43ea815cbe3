// A grade scale as data: each grade's upper limit, the text the report
// prints and the colour the figure draws it in.  The grading, the printers,
// the JSON document and the figure's bands all read the same table.
#pragma once

#include <cstddef>

namespace report {

struct Grade {
    // A value strictly below `below` takes this grade unless an earlier row
    // takes it; the last row's limit is never compared (it takes the rest,
    // NaN included).
    double below;
    const char* text;   // as printed, e.g. "**** EXCELLENT"
    const char* band;   // the figure's name of the band, e.g. "EXCELLENT"
    const char* color;  // the figure's colour of its points
};

// Index of the first grade whose limit lies above `value`; the last grade
// when none does.
template <std::size_t N>
constexpr std::size_t grade_index(const Grade (&grades)[N], double value)
{
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (value < grades[i].below) {
            return i;
        }
    }
    return N - 1;
}

}  // namespace report
