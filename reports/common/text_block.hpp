// A block of fixed report lines, written in order.
//
// Each fixed line of a report is one string literal, as it is printed and
// without its newline, so that searching the sources for a printed line finds
// it; an empty string stands for an empty line.
#pragma once

#include "report_output.hpp"

#include <cstddef>

namespace report {

// Writes each text followed by one newline.
template <std::size_t N>
void lines(const char* const (&text)[N])
{
    for (const char* l : text) {
        report::line(l);
    }
}

}  // namespace report
