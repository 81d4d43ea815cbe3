// Times one sweep of the window around the default anchor (2^136279841 - 1,
// omega ~ 39.68, D index 7), testing each point's D index before building its
// lattice coordinates, against the same sweep that builds every point in full.
// Checks that both leave bit-identical candidate lists, then prints the times.
//
//   scanner_sweep_bench [STEPS [REPEATS]]      defaults 10000000 and 3
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dn_common/checked_writer.hpp"
#include "scanner/anchor.hpp"
#include "scanner/command_line.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan.hpp"

namespace {

std::time_t calendar_now() { return std::time(nullptr); }

#ifdef _WIN32
const char* const null_device = "NUL";
#else
const char* const null_device = "/dev/null";
#endif

}  // namespace

int main(int argc, char** argv)
{
    const std::int32_t steps = argc > 1 ? scanner::integer_of(argv[1]) : 10000000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;

    // The anchor as read_anchor estimates it from the file: 41,024,320 digits
    // beginning 8816943275038332655539391003781.
    scanner::AnchorDigits digits;
    digits.feed("8816943275038332655539391003781", 31);
    digits.count = 41024320;
    const scanner::AnchorEstimate anchor = scanner::estimate_from_digits(digits);
    const scanner::LatticePoint anchor_point = scanner::lattice_point(anchor.omega);
    const scanner::DnPlugin no_plugin;

    std::FILE* sink = std::fopen(null_device, "w");
    if (sink == nullptr) {
        std::fprintf(stderr, "scanner_sweep_bench: cannot open %s\n", null_device);
        return 1;
    }
    dn::CheckedWriter progress(sink);  // progress updates go nowhere

    double best[2] = {1e300, 1e300};
    scanner::CandidateList lists[2];
    const scanner::SweepMode modes[2] = {scanner::SweepMode::index_first,
                                         scanner::SweepMode::full_points};
    for (int r = 0; r < repeats; ++r) {
        for (int m = 0; m < 2; ++m) {
            const auto start = std::chrono::steady_clock::now();
            lists[m] = scanner::scan_window(anchor, anchor_point, 5.0, steps, no_plugin, progress,
                                            &calendar_now, 1, modes[m]);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (took.count() < best[m])
                best[m] = took.count();
        }
    }
    std::fclose(sink);

    const bool identical =
        lists[0].count == lists[1].count &&
        std::memcmp(lists[0].slots.data(), lists[1].slots.data(), sizeof lists[0].slots) == 0;
    std::printf("sweep of %d points around p = %llu (omega = %.6f), best of %d:\n", steps,
                static_cast<unsigned long long>(anchor.p), anchor.omega, repeats);
    std::printf("  D index first:        %8.3f s\n", best[0]);
    std::printf("  every point in full:  %8.3f s\n", best[1]);
    std::printf("  ratio full / first:   %8.2f\n", best[1] / best[0]);
    std::printf("  candidate lists:      %s\n", identical ? "bit-identical" : "DIFFERENT");
    return identical ? 0 : 1;
}
