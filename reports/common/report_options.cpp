#include "report_options.hpp"

#include <cstring>

namespace report {

Options read_options(int argc, const char* const* argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(argv[i], "--plot") == 0) {
            options.plot = true;
            options.plot_file = i + 1 < argc ? argv[i + 1] : nullptr;
            ++i;
        }
    }
    return options;
}

}  // namespace report
