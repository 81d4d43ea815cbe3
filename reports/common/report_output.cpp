#include "report_output.hpp"

#include <cstdarg>
#include <cstdio>

#include "dn_common/checked_writer.hpp"

namespace report {
namespace {

// The report's standard output; a report is one pass from main to its end.
dn::CheckedWriter& standard_output()
{
    static dn::CheckedWriter out(stdout);
    return out;
}

}  // namespace

void line(const char* text) { standard_output().line(text); }

void format(const char* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    standard_output().vprint(fmt, args);
    va_end(args);
}

int finish_report(const char* program) { return standard_output().finish(program); }

}  // namespace report
