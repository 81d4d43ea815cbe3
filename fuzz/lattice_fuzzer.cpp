// The lattice point, the built-in D_n value, the score and the exponent map
// on arbitrary doubles (NaN, infinities, subnormals, +-1e308, values beyond
// the 64-bit integer range).
//
// Beside the sanitizers' watch for undefined conversions, the checks are the
// stated ranges: D index 0..7 (also from an integer computation of
// floor(omega) mod 8), golden term within [1, phi^2], radius never negative,
// exponents never negative and equal to the rounding rule, the anchor's own
// score 1 + 0.45 Dn/(Dn + 1), and a sweep whose D-index pre-test keeps
// exactly the records of a sweep that builds every point in full, on 1, 2
// and 7 threads.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dn_common/checked_writer.hpp"
#include "fuzz_support.hpp"
#include "portable_math.hpp"
#include "scanner/anchor.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan.hpp"

namespace {

// The D index from floor(omega) by integer arithmetic where it fits.
std::int32_t d_index_by_integers(double omega)
{
    const double f = std::floor(omega);
    if (std::isnan(f) || std::isinf(f))
        return 0;
    if (std::fabs(f) >= 4611686018427387904.0) {
        // |floor| >= 2^62: a multiple of 8 (doubles that large step by 2^10 or
        // more), so the remainder is 0.
        return 0;
    }
    const long long remainder = static_cast<long long>(f) % 8;  // sign of the dividend
    return remainder < 1 ? 0 : static_cast<std::int32_t>(remainder);
}

// The rounding rule: nearest, halves away from zero; not finite or outside
// the signed 64-bit range gives 0.
long long rounded(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::round(value);
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return 0;
    return static_cast<long long>(whole);
}

void check_point(double omega)
{
    const scanner::LatticePoint point = scanner::lattice_point(omega);
    FUZZ_CHECK(point.d_index >= 0 && point.d_index <= 7, "d_index %d at %.17g", point.d_index,
               omega);
    FUZZ_CHECK(point.d_number == point.d_index + 1, "d_number");
    FUZZ_CHECK(point.d_index == d_index_by_integers(omega), "d_index %d, expected %d at %.17g",
               point.d_index, d_index_by_integers(omega), omega);
    FUZZ_CHECK(scanner::lattice_d_index(std::floor(omega)) == point.d_index,
               "the pre-test disagrees with the full point at %.17g", omega);
    FUZZ_CHECK(point.golden >= 1.0 && point.golden <= scanner::phi_squared, "golden %.17g at %.17g",
               point.golden, omega);
    FUZZ_CHECK(!(point.radius < 0.0), "negative radius at %.17g", omega);
    if (std::isfinite(omega)) {
        FUZZ_CHECK(point.phase >= 0.0 && point.phase <= scanner::two_pi, "phase %.17g at %.17g",
                   point.phase, omega);
        FUZZ_CHECK(std::fabs(point.theta) <= scanner::pi &&
                       !std::signbit(point.theta) == !std::signbit(omega),
                   "theta %.17g at %.17g", point.theta, omega);
        FUZZ_CHECK(point.radius >= 0.0 && point.radius <= 1.0 + scanner::phi_squared,
                   "radius %.17g", point.radius);
    }
}

void check_exponents(double value)
{
    const long long expected = rounded(value);
    FUZZ_CHECK(scanner::round_exponent(value) == expected,
               "round_exponent(%.17g) = %lld, expected %lld", value,
               static_cast<long long>(scanner::round_exponent(value)), expected);
    const std::int64_t p = scanner::exponent_from_omega(value);
    // exp correctly rounded, as on every platform.
    const double log2_m =
        (portable_math::exp_cr(value * 0.48121182505960347) * 0.48121182505960347) /
        0.6931471805599453;
    FUZZ_CHECK(p >= 0 && p == rounded(log2_m), "exponent_from_omega(%.17g) = %lld", value,
               static_cast<long long>(p));
}

void check_dn_and_score(std::int32_t k, double r, double omega, double dn, double anchor_omega)
{
    const double builtin = scanner::dn_builtin(k, r, omega);
    if (!(r < 0.0))
        FUZZ_CHECK(!(builtin < 0.0), "negative D_n %.17g", builtin);
    if (k >= 1 && k <= 8 && omega < 0.0) {
        FUZZ_CHECK(std::isnan(builtin), "D_n %.17g for negative omega %.17g", builtin, omega);
    }

    const scanner::LatticePoint point = scanner::lattice_point(omega);
    const scanner::LatticePoint anchor = scanner::lattice_point(anchor_omega);
    const double score = scanner::resonance_score(point, omega, dn, anchor, anchor_omega);
    if (std::isfinite(omega) && std::isfinite(anchor_omega) && omega >= 0.0 &&
        anchor_omega >= 0.0 && std::isfinite(dn) && dn >= 0.0) {
        // For frequencies >= 0 the differences fold into df in [0, 0.5] and
        // dtheta in [0, pi): the proximity terms 0.2/(df+1) > 0.13,
        // 0.3/(dr+1) > 0 and 0.5/(dtheta/pi+1) > 0.25 add to at most 1.
        FUZZ_CHECK(score > 0.38 && score <= 1.45 + 1e-12, "score %.17g out of range", score);
    }
    const double own = scanner::resonance_score(anchor, anchor_omega, dn, anchor, anchor_omega);
    if (std::isfinite(anchor_omega)) {
        FUZZ_CHECK(fuzz::same_value(own, (dn / (dn + 1.0)) * 0.45 + 1.0),
                   "the anchor's own score %.17g with Dn %.17g", own, dn);
    }
}

std::time_t fixed_clock() { return 1000; }

// Both sweep modes over the same window give the same list, bit for bit,
// and the chunked sweep gives it on 1, 2 and 7 threads.
void check_sweep(double anchor_omega, double window, std::int32_t steps)
{
    static std::FILE* sink = std::fopen("/dev/null", "w");
    FUZZ_CHECK(sink != nullptr, "cannot open /dev/null");
    dn::CheckedWriter out(sink);
    scanner::AnchorEstimate anchor;
    anchor.omega = anchor_omega;
    anchor.p = scanner::exponent_from_omega(anchor_omega);
    const scanner::LatticePoint anchor_point = scanner::lattice_point(anchor_omega);
    const scanner::DnPlugin no_plugin;
    const scanner::CandidateList full =
        scanner::scan_window(anchor, anchor_point, window, steps, no_plugin, out, &fixed_clock, 1,
                             scanner::SweepMode::full_points);
    for (const unsigned threads : {1u, 2u, 7u}) {
        const scanner::CandidateList quick =
            scanner::scan_window(anchor, anchor_point, window, steps, no_plugin, out, &fixed_clock,
                                 threads, scanner::SweepMode::index_first);
        FUZZ_CHECK(quick.count >= 1 && quick.count <= scanner::candidate_capacity, "count %d",
                   quick.count);
        FUZZ_CHECK(quick.count == full.count && quick.beyond_64_bits == full.beyond_64_bits &&
                       std::memcmp(
                           quick.slots.data(), full.slots.data(),
                           sizeof(scanner::Candidate) * static_cast<std::size_t>(quick.count)) == 0,
                   "the sweeps differ: anchor %.17g window %.17g steps %d threads %u", anchor_omega,
                   window, steps, threads);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const double omega = fuzz::consume_double(input);
    const double anchor_omega = fuzz::consume_double(input);
    const double r = fuzz::consume_double(input);
    const double dn = fuzz::consume_double(input);
    const std::int32_t k = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int32_t>(1, 8)
                                               : input.ConsumeIntegral<std::int32_t>();
    check_point(omega);
    check_point(anchor_omega);
    check_exponents(omega);
    check_dn_and_score(k, r, omega, dn, anchor_omega);

    // A short sweep now and then (it costs a few thousand points).
    if (input.ConsumeIntegral<std::uint8_t>() < 8) {
        const double window = fuzz::consume_double(input);
        const std::int32_t steps = input.ConsumeIntegralInRange<std::int32_t>(1000, 2500);
        check_sweep(anchor_omega, window, steps);
    }
    return 0;
}
