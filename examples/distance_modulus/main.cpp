// distance_modulus: the micro-tuned model's distance modulus at the
// redshifts given on the command line, once with the stored parameters and
// once with the Hubble constant H0 replaced by the first argument.
//
//   usage: distance_modulus H0 Z...
//
// Prints one line per redshift: z, the modulus with the stored H0 (70) and
// with the given one, in magnitudes.  An argument that is not a number gives
// one line on standard error and status 1, before anything is printed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dn_model.hpp"

namespace {

// The whole argument as a finite number, or false.
bool read_number(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && value - value == 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: distance_modulus H0 Z...\n");
        return 1;
    }
    namespace model = dn_model::micro_tuned;
    const model::KrelParams stored = model::generate_krel_params();
    model::KrelParams changed = stored;
    if (!read_number(argv[1], changed.H0) || changed.H0 <= 0.0) {
        std::fprintf(stderr, "distance_modulus: H0 must be a positive number, not \"%s\"\n",
                     argv[1]);
        return 1;
    }
    std::vector<double> redshifts;
    for (int i = 2; i < argc; ++i) {
        double z = 0.0;
        if (!read_number(argv[i], z) || z <= 0.0) {
            std::fprintf(stderr,
                         "distance_modulus: a redshift must be a positive number, not \"%s\"\n",
                         argv[i]);
            return 1;
        }
        redshifts.push_back(z);
    }
    std::printf("%8s  %12s  %12s\n", "z", "mu (H0 70)", "mu (H0 new)");
    for (const double z : redshifts) {
        std::printf("%8.4f  %12.6f  %12.6f\n", z, model::distance_modulus(z, stored),
                    model::distance_modulus(z, changed));
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
