#include "report_output.hpp"

#include <cstdarg>
#include <stdexcept>

namespace report {
namespace {

// The writer of the innermost OutputScope; a report is one pass on one
// thread, so one per thread.
thread_local dn::CheckedWriter* bound = nullptr;

dn::CheckedWriter& bound_writer()
{
    if (bound == nullptr)
        throw std::logic_error("a report printed outside an OutputScope");
    return *bound;
}

}  // namespace

OutputScope::OutputScope(dn::CheckedWriter& out) : outer_(bound) { bound = &out; }

OutputScope::~OutputScope() { bound = outer_; }

void line(const char* text) { bound_writer().line(text); }

void format(const char* fmt, ...)
{
    dn::CheckedWriter& out = bound_writer();
    std::va_list args;
    va_start(args, fmt);
    out.vprint(fmt, args);
    va_end(args);
}

}  // namespace report
