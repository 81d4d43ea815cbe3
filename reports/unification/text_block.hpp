// A block of fixed report lines written in order.
#pragma once

#include "report_output.hpp"

#include <cstddef>

namespace unification {

// Writes each text followed by one newline.
template <std::size_t N>
void lines(const char* const (&text)[N])
{
    for (const char* l : text) {
        report::line(l);
    }
}

}  // namespace unification
