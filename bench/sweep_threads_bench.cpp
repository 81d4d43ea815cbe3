// The sweep around the default anchor (2^136279841 - 1, omega ~ 39.68,
// D index 7) on 1, 2, 4, 8 and all the machine's threads: nanoseconds per
// grid step, the speed against one thread and against the goal of 0.6 N
// times it, and the serial sweep as it was before the chunks (each point's
// D index tested, the whole list re-sorted by the exchange sort on every
// write; kept here as the baseline) against the chunked sweep on one thread.
// Every list must be bit-identical to the baseline's.
//
//   scanner_sweep_threads_bench [STEPS [REPEATS]]    defaults 100000000 and 3
//
// Each figure is the best of REPEATS runs in wall time, the runs of the
// thread counts taking turns.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "scanner/anchor.hpp"
#include "scanner/command_line.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan.hpp"

namespace {

// The offer before the insertion: the exchange sort of every filled slot.
void offer_with_exchange_sort(scanner::CandidateList& list, const scanner::Candidate& candidate)
{
    if (list.count < scanner::candidate_capacity) {
        list.slots[static_cast<std::size_t>(list.count)] = candidate;
        ++list.count;
    } else if (candidate.score > list.slots[scanner::candidate_capacity - 1].score) {
        list.slots[scanner::candidate_capacity - 1] = candidate;
    } else {
        return;
    }
    for (std::int32_t i = 0; i <= list.count - 2; ++i) {
        for (std::int32_t j = i + 1; j <= list.count - 1; ++j) {
            scanner::Candidate& a = list.slots[static_cast<std::size_t>(i)];
            scanner::Candidate& b = list.slots[static_cast<std::size_t>(j)];
            if (b.score > a.score)
                std::swap(a, b);
        }
    }
}

// The serial sweep before the chunks, with the built-in D_n value.
scanner::CandidateList sweep_before_chunks(const scanner::AnchorEstimate& anchor,
                                           const scanner::LatticePoint& anchor_point, double w,
                                           std::int32_t n)
{
    scanner::CandidateList list;
    const double dn_anchor =
        scanner::dn_builtin(anchor_point.d_number, anchor_point.radius, anchor.omega);
    list.slots[0] = {
        anchor.omega,
        scanner::resonance_score(anchor_point, anchor.omega, dn_anchor, anchor_point, anchor.omega),
        dn_anchor, anchor.p};
    list.count = 1;
    for (std::int32_t j = 0; j < n; ++j) {
        const double omega = scanner::sweep_omega(anchor.omega, w, n, j);
        if (omega <= 0.0 || scanner::lattice_d_index(std::floor(omega)) != anchor_point.d_index)
            continue;
        if (omega > 64.0 && scanner::exponent_from_omega(omega) == 0) {
            ++list.beyond_64_bits;
            continue;
        }
        const scanner::LatticePoint point = scanner::lattice_point(omega);
        const double dn = scanner::dn_builtin(point.d_number, point.radius, omega);
        const double score = scanner::resonance_score(point, omega, dn, anchor_point, anchor.omega);
        if (list.count == scanner::candidate_capacity &&
            !(score > list.slots[scanner::candidate_capacity - 1].score))
            continue;
        offer_with_exchange_sort(list, {omega, score, dn, scanner::exponent_from_omega(omega)});
    }
    return list;
}

bool same_list(const scanner::CandidateList& a, const scanner::CandidateList& b)
{
    return a.count == b.count && a.beyond_64_bits == b.beyond_64_bits &&
           std::memcmp(a.slots.data(), b.slots.data(), sizeof a.slots) == 0;
}

template <typename Sweep>
double seconds_of(const Sweep& sweep, scanner::CandidateList& list)
{
    const auto start = std::chrono::steady_clock::now();
    list = sweep();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::int32_t steps = argc > 1 ? scanner::integer_of(argv[1]) : 100000000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const double w = 5.0;

    scanner::AnchorDigits digits;
    digits.feed("8816943275038332655539391003781", 31);
    digits.count = 41024320;
    const scanner::AnchorEstimate anchor = scanner::estimate_from_digits(digits);
    const scanner::LatticePoint anchor_point = scanner::lattice_point(anchor.omega);
    const scanner::DnPlugin built_in;

    const unsigned all = scanner::machine_threads();
    std::vector<unsigned> counts{1, 2, 4, 8};
    if (std::find(counts.begin(), counts.end(), all) == counts.end())
        counts.push_back(all);

    scanner::CandidateList baseline_list;
    double baseline = 1e300;
    std::vector<double> best(counts.size(), 1e300);
    bool identical = true;
    for (int r = 0; r < repeats; ++r) {
        baseline =
            std::min(baseline,
                     seconds_of([&] { return sweep_before_chunks(anchor, anchor_point, w, steps); },
                                baseline_list));
        for (std::size_t i = 0; i < counts.size(); ++i) {
            scanner::CandidateList list;
            best[i] =
                std::min(best[i], seconds_of(
                                      [&] {
                                          return scanner::scan_window_quietly(
                                              anchor, anchor_point, w, steps, built_in, counts[i]);
                                      },
                                      list));
            identical = identical && same_list(list, baseline_list);
        }
    }

    const double per_step = 1e9 / static_cast<double>(steps);
    std::printf(
        "sweep of %d steps around p = %llu (omega = %.6f), window +-%.1f, best of %d; "
        "%u cores\n",
        steps, static_cast<unsigned long long>(anchor.p), anchor.omega, w, repeats, all);
    std::printf("  serial sweep before the chunks:  %8.3f s  %6.2f ns a step\n", baseline,
                baseline * per_step);
    std::printf("  %8s  %8s  %10s  %16s  %12s\n", "threads", "s", "ns a step", "speed / 1 thread",
                "goal 0.6 N");
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::printf("  %8u  %8.3f  %10.2f  %16.2f  %12.1f\n", counts[i], best[i],
                    best[i] * per_step, best[0] / best[i], 0.6 * std::min(counts[i], 8u));
    }
    std::printf(
        "  one thread against the serial sweep before the chunks: %.2f times as fast "
        "(goal 1.3)\n",
        baseline / best[0]);
    std::printf("  candidate lists: %s\n", identical ? "bit-identical" : "DIFFERENT");
    return identical ? 0 : 1;
}
