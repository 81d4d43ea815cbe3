#include "dn_model/distances.hpp"

#include "dn_model/rates.hpp"
#include "portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace dn_model {

namespace {

// Panels no wider than this; gaps narrower than narrow_gap take the 2-node
// rule.  With 4 nodes the rule is exact for degree 7; over 0.025 its error
// is near 1e-17 relative for integrands as smooth as c/H.
constexpr double widest_panel = 0.025;
constexpr double narrow_gap = 0.002;

// Gauss-Legendre nodes on [-1, 1] and their weights.
constexpr double gauss2_node = 0.57735026918962576451;  // 1/sqrt(3), weight 1
constexpr double gauss4_nodes[2] = {0.86113631159405257522, 0.33998104358485626480};
constexpr double gauss4_weights[2] = {0.34785484513745385737, 0.65214515486254614263};

// A sum of positive terms with its rounding errors carried beside it
// (Neumaier): its value is within a few ulps of the exact sum, however
// many terms.
class CompensatedSum {
public:
    void add(double x)
    {
        const double t = sum_ + x;
        if (std::fabs(sum_) >= std::fabs(x)) {
            carry_ += (sum_ - t) + x;
        } else {
            carry_ += (x - t) + sum_;
        }
        sum_ = t;
    }
    double value() const { return sum_ + carry_; }

private:
    double sum_ = 0.0;
    double carry_ = 0.0;
};

// integral_a^b f over one panel: (sum_k w_k f(mid +- half x_k)) * (b - a) * 0.5,
// the width applied before the half, so that a gap of the smallest
// subnormal width does not round to 0.
template <typename Rates>
double panel_integral(const Rates& rates, double a, double b, bool narrow)
{
    const double width = b - a;
    const double half = width * 0.5;
    const double mid = (a + b) * 0.5;
    if (narrow) {
        const double offset = half * gauss2_node;
        return ((rates.c_over_H(mid - offset) + rates.c_over_H(mid + offset)) * width) * 0.5;
    }
    double sum = 0.0;
    for (int k = 0; k < 2; ++k) {
        const double offset = half * gauss4_nodes[k];
        sum += (rates.c_over_H(mid - offset) + rates.c_over_H(mid + offset)) * gauss4_weights[k];
    }
    return (sum * width) * 0.5;
}

// Adds integral_a^b f to total, panel by panel; the panels are of equal
// width, the last one ending at b exactly.
template <typename Rates>
void add_gap(const Rates& rates, double a, double b, CompensatedSum& total)
{
    const double gap = b - a;
    const double count = std::ceil(gap / widest_panel);
    const bool narrow = gap < narrow_gap;
    double start = a;
    for (double j = 1.0; j <= count; j += 1.0) {
        const double end = j == count ? b : a + (gap * j) / count;
        total.add(panel_integral(rates, start, end, narrow));
        start = end;
    }
}

// One std::domain_error for the first z outside 0 < z <= max_redshift.
void check_domain(const double* z, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!(z[i] > 0.0 && z[i] <= max_redshift)) {
            // NaN and infinities spelt alike by every C runtime.
            char value[32] = "nan";
            if (std::isinf(z[i])) {
                std::snprintf(value, sizeof value, "%s", z[i] < 0.0 ? "-inf" : "inf");
            } else if (!std::isnan(z[i])) {
                std::snprintf(value, sizeof value, "%.17g", z[i]);
            }
            throw std::domain_error("redshift z[" + std::to_string(i) + "] = " + value +
                                    " is outside 0 < z <= 1100");
        }
    }
}

// A redshift's bits and its index.  Positive doubles order as their bit
// patterns do.
struct Entry {
    std::uint64_t key;
    std::size_t index;
};

// z[0..n-1] (all > 0) in ascending order, by a least-significant-digit
// radix sort of the bits, 11 at a time; a digit that all keys share (the
// sign and most of the exponent) takes no pass.
std::vector<Entry> ascending(const double* z, std::size_t n)
{
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(&entries[i].key, &z[i], sizeof z[i]);
        entries[i].index = i;
    }
    std::vector<Entry> spare(n);
    std::vector<std::size_t> start(buckets + 1);
    for (int shift = 0; shift < 64; shift += digit_bits) {
        std::fill(start.begin(), start.end(), std::size_t{0});
        for (const Entry& e : entries) {
            ++start[((e.key >> shift) & (buckets - 1)) + 1];
        }
        if (std::find(start.begin(), start.end(), n) != start.end()) {
            continue;
        }
        for (std::size_t b = 1; b <= buckets; ++b) {
            start[b] += start[b - 1];
        }
        for (const Entry& e : entries) {
            spare[start[(e.key >> shift) & (buckets - 1)]++] = e;
        }
        entries.swap(spare);
    }
    return entries;
}

// D_M at every z, in the input's order, into comoving[0..n-1].
template <typename Rates>
void comoving_pass(const Rates& rates, const double* z, std::size_t n, double* comoving)
{
    CompensatedSum total;
    double previous = 0.0;
    double value = 0.0;
    const auto visit = [&](double zi, std::size_t i) {
        if (zi > previous) {
            add_gap(rates, previous, zi, total);
            previous = zi;
            value = total.value();
        }
        comoving[i] = value;
    };
    if (std::is_sorted(z, z + n)) {
        for (std::size_t i = 0; i < n; ++i) {
            visit(z[i], i);
        }
        return;
    }
    for (const Entry& entry : ascending(z, n)) {
        double zi;
        std::memcpy(&zi, &entry.key, sizeof zi);
        visit(zi, entry.index);
    }
}

template <typename Rates, typename Params>
void distances_of(const double* z, std::size_t n, const Params& p, const DistanceArrays& out)
{
    check_domain(z, n);
    if (n == 0 ||
        (out.comoving == nullptr && out.luminosity == nullptr && out.modulus == nullptr)) {
        return;
    }
    std::vector<double> own;
    double* comoving = out.comoving;
    if (comoving == nullptr) {
        own.resize(n);
        comoving = own.data();
    }
    comoving_pass(Rates(p), z, n, comoving);
    for (std::size_t i = 0; i < n; ++i) {
        // d_L = (z + 1) * D_M; mu = log10(d_L) * 5 + 25
        const double d_L = (z[i] + 1.0) * comoving[i];
        if (out.luminosity != nullptr) {
            out.luminosity[i] = d_L;
        }
        if (out.modulus != nullptr) {
            out.modulus[i] = portable_math::log10_cr(d_L) * 5.0 + 25.0;
        }
    }
}

template <typename Rates, typename Params>
std::vector<double> one_kind(const std::vector<double>& z, const Params& p,
                             double* DistanceArrays::*kind)
{
    std::vector<double> result(z.size());
    DistanceArrays out;
    out.*kind = result.data();
    distances_of<Rates>(z.data(), z.size(), p, out);
    return result;
}

}  // namespace

namespace first_edition {

void distances(const double* z, std::size_t n, const KrelParams& p, const DistanceArrays& out)
{
    distances_of<Rates>(z, n, p, out);
}

std::vector<double> comoving_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::comoving);
}

std::vector<double> luminosity_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::luminosity);
}

std::vector<double> distance_moduli(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::modulus);
}

}  // namespace first_edition

namespace micro_tuned {

void distances(const double* z, std::size_t n, const KrelParams& p, const DistanceArrays& out)
{
    distances_of<Rates>(z, n, p, out);
}

std::vector<double> comoving_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::comoving);
}

std::vector<double> luminosity_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::luminosity);
}

std::vector<double> distance_moduli(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::modulus);
}

}  // namespace micro_tuned

}  // namespace dn_model
