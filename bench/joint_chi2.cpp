// Evaluations per second of the joint chi^2 over every shipped probe (the 40
// Pantheon bins with their covariance, DESI DR2 BAO, 30 chronometers,
// Gdot/G), the first edition at random beta and gamma, in C++ without
// Python; and of each probe alone, and of the supernovae's chi^2 on the
// 1048-row table.  A small driver for `perf record` too.
//
//   joint_chi2 [SECONDS [joint|table]]   (default 2 s a row; `joint` or
//                                         `table`: that row alone, for
//                                         perf record)
#include "dn_probes/dataset.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Evaluations per second of f over the points, cycled for `seconds`.
double rate(const std::function<double(const std::vector<double>&)>& f,
            const std::vector<std::vector<double>>& points, double seconds, double& sink)
{
    std::size_t count = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0.0;
    while (elapsed < seconds) {
        for (const std::vector<double>& p : points)
            sink += f(p);
        count += points.size();
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return static_cast<double>(count) / elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const auto model = dn_probes::first_edition();
    const auto bins =
        std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset());
    const dn_probes::Dataset full(
        dn_probes::read_table(dn_probes::shipped_data_directory() + "/lcparam_full_long.txt"));
    const std::vector<std::shared_ptr<const dn_probes::Probe>> probes{
        std::make_shared<dn_probes::SupernovaProbe>(bins),
        std::make_shared<dn_probes::BaoProbe>(dn_probes::shipped_bao()),
        std::make_shared<dn_probes::ChronometerProbe>(dn_probes::shipped_chronometers()),
        std::make_shared<dn_probes::GdotProbe>(dn_probes::shipped_gdot())};
    const dn_probes::Likelihood joint(probes);

    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> exponent(-1.0, 1.0);
    std::vector<std::vector<double>> points(100, model->stored_values());
    for (std::vector<double>& p : points) {
        p[dn_probes::parameter_index(*model, "beta")] = exponent(random);
        p[dn_probes::parameter_index(*model, "gamma")] = exponent(random);
    }
    double sink = 0.0;
    const std::string only = argc > 2 ? argv[2] : "";
    const auto table_rate = [&] {
        return rate(
            [&](const std::vector<double>& v) { return dn_probes::chi2(*model, v, full).chi2; },
            points, seconds, sink);
    };
    std::printf("first edition at random beta, gamma; chi^2 evaluations per second, one thread\n");
    if (only == "table") {
        std::printf("  supernovae, the %zu-row table: %10.0f /s\n", full.size(), table_rate());
        return sink == 0.0 ? 1 : 0;
    }
    std::printf("  joint, %-36s %10.0f /s   (%zu c/H and %zu H evaluations each)\n",
                (joint.keys() + ":").c_str(),
                rate([&](const std::vector<double>& v) { return joint.chi2(*model, v); }, points,
                     seconds, sink),
                joint.ratio_nodes(), joint.rate_nodes());
    if (only == "joint")
        return sink == 0.0 ? 1 : 0;
    for (const auto& probe : probes) {
        const dn_probes::Likelihood alone({probe});
        std::printf("  alone, %-36s %10.0f /s   (%zu c/H and %zu H evaluations each)\n",
                    (std::string(probe->key()) + ":").c_str(),
                    rate([&](const std::vector<double>& v) { return alone.chi2(*model, v); },
                         points, seconds, sink),
                    alone.ratio_nodes(), alone.rate_nodes());
    }
    std::printf("  supernovae, the %zu-row table:              %10.0f /s\n", full.size(),
                table_rate());
    return sink == 0.0 ? 1 : 0;
}
