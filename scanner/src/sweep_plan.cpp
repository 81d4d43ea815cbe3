#include "scanner/sweep_plan.hpp"

#include <cmath>
#include <cstdint>

#include "scanner/lattice.hpp"
#include "scanner/scan.hpp"

namespace scanner {

namespace {

// Beyond this magnitude floor(omega) + 1 may not be exact.
constexpr double largest_planned_omega = 0x1p52;

// The first j in (known_false, n) for which `holds` is true, or n; `holds`
// is false at known_false and, once true, stays true as j grows.  A search
// that doubles its step, then bisects: O(log) of the distance.
template <typename Holds>
std::int32_t first_where(std::int32_t known_false, std::int32_t n, Holds holds)
{
    std::int64_t low = known_false;  // holds(low) is false
    std::int64_t step = 1;
    std::int64_t high = low + step;
    while (high < n && !holds(static_cast<std::int32_t>(high))) {
        low = high;
        step += step;
        high = low + step;
    }
    if (high > n)
        high = n;  // holds(n) counts as true
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (holds(static_cast<std::int32_t>(middle)))
            high = middle;
        else
            low = middle;
    }
    return static_cast<std::int32_t>(high);
}

// The next integer above m (m >= 0) on D index d_index.
double next_on_index(double m, std::int32_t d_index)
{
    const std::int32_t here = lattice_d_index(m);  // m mod 8 for m >= 0
    const std::int32_t ahead = (d_index - here + 8) % 8;
    return m + static_cast<double>(ahead == 0 ? 8 : ahead);
}

}  // namespace

IndexPlan plan_index_ranges(double anchor_omega, double w, std::int32_t n, std::int32_t d_index)
{
    IndexPlan plan;
    const auto omega = [&](std::int32_t j) { return sweep_omega(anchor_omega, w, n, j); };
    const double first = omega(0);
    const double last = omega(n - 1);
    if (n < 2 || !(std::fabs(first) < largest_planned_omega) ||
        !(std::fabs(last) < largest_planned_omega) || !std::isfinite(w + w)) {
        plan.arithmetic = false;
        plan.ranges.push_back({0, n});
        return plan;
    }
    std::int32_t j = 0;
    while (j < n) {
        const double here = omega(j);
        if (!(here > 0.0)) {
            j = first_where(j, n, [&](std::int32_t k) { return omega(k) > 0.0; });
            continue;
        }
        const double m = std::floor(here);
        if (lattice_d_index(m) == d_index) {
            const double above = m + 1.0;
            const std::int32_t end =
                first_where(j, n, [&](std::int32_t k) { return omega(k) >= above; });
            plan.ranges.push_back({j, end});
            j = end;
        } else {
            const double target = next_on_index(m, d_index);
            j = first_where(j, n, [&](std::int32_t k) { return omega(k) >= target; });
        }
    }
    return plan;
}

void ScoreFloor::add(double score)
{
    if (std::isnan(score))
        return;
    if (count_ == size) {
        if (!(score > greatest_[size - 1]))
            return;
        count_ = size - 1;  // the lowest leaves
    }
    int i = count_;
    while (i > 0 && greatest_[static_cast<std::size_t>(i - 1)] < score) {
        greatest_[static_cast<std::size_t>(i)] = greatest_[static_cast<std::size_t>(i - 1)];
        --i;
    }
    greatest_[static_cast<std::size_t>(i)] = score;
    ++count_;
}

}  // namespace scanner
