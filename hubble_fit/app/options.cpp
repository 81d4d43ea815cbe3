#include "options.hpp"

#include "sn_fit/input_error.hpp"

#include <cstring>

namespace hubble_fit {

using sn_fit::InputError;

Options read_options(int argc, const char* const* argv)
{
    Options options;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::string* value = nullptr;
        if (std::strcmp(arg, "--free") == 0) {
            value = &options.free;
            options.free_given = true;
        } else if (std::strcmp(arg, "--columns") == 0) {
            value = &options.columns;
            options.columns_given = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            value = &options.json;
        } else if (std::strcmp(arg, "--plot") == 0) {
            value = &options.plot;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            throw InputError(std::string("unknown option '") + arg + "' (see --help)");
        } else if (files == 2) {
            throw InputError(std::string("one data file and one covariance at most, not also '") +
                             arg + "'");
        } else {
            (files++ == 0 ? options.data : options.covariance) = arg;
            continue;
        }
        if (i + 1 == argc || argv[i + 1][0] == '\0')
            throw InputError(std::string(arg) + " needs a value");
        *value = argv[++i];
    }
    if (options.columns_given && options.data.empty())
        throw InputError("--columns needs a data file");
    return options;
}

}  // namespace hubble_fit
