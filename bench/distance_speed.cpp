// Speed and accuracy of dn_model's per-node rates (rates.hpp) and array
// distances (distances.hpp) against the literal functions, in one process.
//
//   distance_speed [nodes [N]]        nodes per second: c_z / H_z, the
//                                     literal distance's c/H, Rates::c_over_H,
//                                     H_z and Rates::H (N nodes, default 10^6)
//   distance_speed arrays [N]         distance moduli of N redshifts (default
//                                     10^6): the array path, sorted and shuffled,
//                                     against distance_modulus on 2000 of them
//   distance_speed ulps [FILE...]     distance of Rates from c_z, H_z and
//                                     c_z / H_z in ulps: at the trapezoid nodes
//                                     of the redshifts in the FILEs (column
//                                     zcmb, else the first number of a line), over 0 <= z <= 2.5,
//                                     2.5 < z <= 1100, and with random exponents
//
// Without arguments: nodes, then arrays.  Times are the best of 5 passes in
// processor time.
#include "dn_model.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fe = dn_model::first_edition;
namespace mt = dn_model::micro_tuned;

// std::clock counts the processor time this process has used, so time spent waiting for a turn on
// a busy machine does not enter. Only the difference of two readings is used.
double processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The best of 5 passes of work(), in processor seconds.
template <typename Work>
double best_of_5(Work work)
{
    // A real pass takes far less than 1e300 s, so the first pass replaces this value.
    double best = 1e300;
    for (int pass = 0; pass < 5; ++pass) {
        const double start = processor_seconds();
        work();
        // The minimum drops passes slowed by cold caches or other load, which a mean would keep.
        best = std::min(best, processor_seconds() - start);
    }
    return best;
}

// A volatile write has to happen. Without it the compiler could see that the sums go unused and
// drop the calls being timed.
volatile double sink;

template <typename F>
double nodes_per_second(const std::vector<double>& z, F f)
{
    const double seconds = best_of_5([&] {
        double sum = 0.0;
        for (double x : z) {
            sum += f(x);
        }
        // One store per pass, after the loop, so it adds next to nothing to the cost of a call.
        sink = sum;
    });
    return static_cast<double>(z.size()) / seconds;
}

// Rates appears in no function parameter and cannot be deduced, so callers must name both template
// arguments.
template <typename Params, typename Rates>
void time_nodes(const char* edition, std::size_t n, Params p, double (*c_z)(double, Params),
                double (*H_z)(double, Params), double (*luminosity_distance)(double, Params))
{
    std::vector<double> z(n);
    for (std::size_t i = 0; i < n; ++i) {
        // z starts at 0 and stays below 2.5: with n = 10^6 the step is 2.5e-6 and the last node
        // 2.4999975.
        z[i] = 2.5 * static_cast<double>(i) / static_cast<double>(n);
    }
    // Built once, outside the timed passes, so the constructor's cost is not counted in the rates
    // below.
    const Rates rates(p);
    const double literal = nodes_per_second(z, [&](double x) { return c_z(x, p) / H_z(x, p); });
    // luminosity_distance evaluates c/H (four pow_cr, Omega shared) at 1001 nodes.
    std::vector<double> ends(n / 1001 + 1);
    // n = 10^6 gives 1000000 / 1001 + 1 = 1000 distances, or 1,001,000 nodes, about as many as the
    // other rows use. The i + 1 puts the ends at 0.0025 to 2.5 and leaves out z = 0.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        ends[i] = 2.5 * static_cast<double>(i + 1) / static_cast<double>(ends.size());
    }
    // Distances per second times 1001 nodes. Whatever else luminosity_distance does besides c/H is
    // in this time too.
    const double distance =
        1001.0 * nodes_per_second(ends, [&](double x) { return luminosity_distance(x, p); });
    const double fast = nodes_per_second(z, [&](double x) { return rates.c_over_H(x); });
    const double H_literal = nodes_per_second(z, [&](double x) { return H_z(x, p); });
    const double H_fast = nodes_per_second(z, [&](double x) { return rates.H(x); });
    std::printf("%s, %zu nodes in [0, 2.5), nodes per second:\n", edition, n);
    std::printf("  c_z / H_z                    %10.3g\n", literal);
    std::printf("  c/H in luminosity_distance   %10.3g\n", distance);
    std::printf("  Rates::c_over_H              %10.3g   %.2fx c_z / H_z, %.2fx the distance's\n",
                fast, fast / literal, fast / distance);
    std::printf("  H_z                          %10.3g\n", H_literal);
    std::printf("  Rates::H                     %10.3g   %.2fx H_z\n", H_fast, H_fast / H_literal);
}

// Times the array path on the whole grid, in order and shuffled, then on a subset small enough to
// time distance_modulus call by call. n must be at least 2000, which main checks.
template <typename Params>
void time_arrays(const char* edition, std::size_t n, Params p,
                 double (*distance_modulus)(double, Params),
                 std::vector<double> (*distance_moduli)(const std::vector<double>&, const Params&))
{
    std::vector<double> z(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last point at 2.5. Starting at 0.001 keeps out z = 0, where a
        // distance modulus, being a logarithm of distance, has no finite value.
        z[i] = 0.001 + (2.5 - 0.001) * static_cast<double>(i) / static_cast<double>(n - 1);
    }
    std::vector<double> shuffled = z;
    // The fixed seed repeats the same order from run to run with the same standard library, so the
    // shuffled times can be compared.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(27));
    std::vector<double> mu;
    const double sorted_s = best_of_5([&] { mu = distance_moduli(z, p); });
    const double shuffled_s = best_of_5([&] { mu = distance_moduli(shuffled, p); });
    // The same work for both: 2000 of the redshifts.
    std::vector<double> few(2000);
    for (std::size_t i = 0; i < few.size(); ++i) {
        // For n = 10^6 the stride is 500 and the last index 1999 * 500 = 999500. Integer division
        // rounds the stride down, so the index stays below n.
        few[i] = z[i * (n / few.size())];
    }
    const double few_fast = best_of_5([&] { mu = distance_moduli(few, p); });
    const double few_single = best_of_5([&] {
        double sum = 0.0;
        for (double x : few) {
            sum += distance_modulus(x, p);
        }
        sink = sum;
    });
    std::printf("%s, distance moduli, z in [0.001, 2.5]:\n", edition);
    std::printf("  distance_moduli, %zu sorted      %8.1f ms\n", n, sorted_s * 1e3);
    std::printf("  distance_moduli, %zu shuffled    %8.1f ms\n", n, shuffled_s * 1e3);
    std::printf(
        "  2000 of them: distance_moduli %8.3f ms, distance_modulus each %8.1f ms, "
        "ratio %.0fx\n",
        few_fast * 1e3, few_single * 1e3, few_single / few_fast);
}

// Distance in ulps of two finite doubles of one sign.
std::int64_t ulps(double a, double b)
{
    // Neighbouring doubles of one sign have neighbouring bit patterns, also across a power of two,
    // so the difference of the patterns as integers counts the steps between them: 1.0 is
    // 0x3FF0000000000000, the next double ends in 1, and their distance is 1.
    std::int64_t ia;
    std::int64_t ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // With mixed signs the patterns lie far apart and this subtraction could overflow, hence the
    // condition above.
    return ia > ib ? ia - ib : ib - ia;
}

// Running maxima, where 0 means bit-for-bit agreement so far. The three are kept apart, so they
// may come from different redshifts.
struct Worst {
    std::int64_t c = 0, H = 0, c_over_H = 0;
};

// Raises the maxima in w where this z does worse. Rates is built anew on each call, so a caller
// may change p between calls; nothing is timed here.
template <typename Params, typename Rates>
void measure(Worst& w, const Params& p, double z, double (*c_z)(double, Params),
             double (*H_z)(double, Params))
{
    const Rates rates(p);
    const double c = c_z(z, p);
    const double H = H_z(z, p);
    w.c = std::max(w.c, ulps(rates.c(z), c));
    w.H = std::max(w.H, ulps(rates.H(z), H));
    w.c_over_H = std::max(w.c_over_H, ulps(rates.c_over_H(z), c / H));
}

// The redshifts of a table: the column zcmb where a header line names it,
// else the first number of each line.
std::vector<double> redshifts_in(const char* path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "distance_speed: cannot read %s\n", path);
        std::exit(1);
    }
    std::vector<double> z;
    std::string line;
    int column = -1;
    while (std::getline(in, line)) {
        // Dropping the '#' makes "#name zcmb" and "# name zcmb" both put zcmb at field 1, its
        // place in the data rows. For an empty line, line[0] is the terminating null, so the test
        // is still valid.
        std::istringstream words(line[0] == '#' ? line.substr(1) : line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) {
            fields.push_back(word);
        }
        if (line.empty() || line[0] == '#') {
            const auto named = std::find(fields.begin(), fields.end(), "zcmb");
            if (named != fields.end()) {
                // The column holds for the rows that follow, until another header line names zcmb;
                // comment lines without that word leave it alone.
                column = static_cast<int>(named - fields.begin());
            }
            continue;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            char* end = nullptr;
            const double x = std::strtod(fields[k].c_str(), &end);
            // Without a known column a field counts only if strtod reads it to its end: in "a1
            // 0.03 14.5" the first word fails and 0.03 is taken. The break below limits each row
            // to one redshift.
            if (column >= 0 ? static_cast<int>(k) == column
                            : (*end == '\0' && end != fields[k].c_str())) {
                z.push_back(x);
                break;
            }
        }
    }
    return z;
}

template <typename Params, typename Rates>
void ulps_of(const char* edition, Params p, const std::vector<double>& data,
             double (*c_z)(double, Params), double (*H_z)(double, Params))
{
    std::printf("%s: largest distance of Rates from the literal values, ulps (c, H, c/H)\n",
                edition);
    const auto line = [](const char* label, const Worst& w) {
        std::printf("  %-46s %4lld %4lld %4lld\n", label, static_cast<long long>(w.c),
                    static_cast<long long>(w.H), static_cast<long long>(w.c_over_H));
    };
    Worst nodes;
    for (double z : data) {
        // Node i is i * h rather than a running sum of h, so rounding errors do not build up along
        // the grid. With no data the loop is skipped and the row shows zeros.
        const double h = z / 1000.0;
        for (int i = 0; i <= 1000; ++i) {
            measure<Params, Rates>(nodes, p, static_cast<double>(i) * h, c_z, H_z);
        }
    }
    char label[80];
    std::snprintf(label, sizeof label, "trapezoid nodes of %zu data redshifts", data.size());
    line(label, nodes);
    Worst low;
    for (int i = 0; i <= 1000000; ++i) {
        measure<Params, Rates>(low, p, 2.5 * i / 1e6, c_z, H_z);
    }
    line("0 <= z <= 2.5, 10^6 + 1 nodes", low);
    Worst high;
    for (int i = 1; i <= 1000000; ++i) {
        // Evenly spaced in log(1 + z), from just above 3.5 to 1101: i = 500000 gives 1 + z =
        // sqrt(3.5 * 1101), so z is about 61.08. The min below stops rounding in pow from carrying
        // the last point past 1100.
        const double z = 3.5 * std::pow(1101.0 / 3.5, i / 1e6) - 1.0;
        measure<Params, Rates>(high, p, std::min(z, 1100.0), c_z, H_z);
    }
    line("2.5 < z <= 1100, 10^6 nodes, log-spaced", high);
    Worst wide;
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> exponent(-3.0, 3.0);
    std::uniform_real_distribution<double> redshift(0.0, 2.5);
    for (int record = 0; record < 1000; ++record) {
        // The parameters other than the three exponents keep p's values. All draws share one
        // generator, so adding or moving a draw changes every value after it.
        Params q = p;
        q.alpha = exponent(random);
        q.beta = exponent(random);
        q.gamma = exponent(random);
        for (int i = 0; i < 1000; ++i) {
            measure<Params, Rates>(wide, q, redshift(random), c_z, H_z);
        }
    }
    line("alpha, beta, gamma in [-3, 3], 0 <= z <= 2.5", wide);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // In ulps mode argv[2] is a file name, so n keeps its default and is not used.
    const std::size_t n =
        argc > 2 && mode != "ulps" ? std::strtoull(argv[2], nullptr, 10) : std::size_t{1000000};
    if (mode.empty() || mode == "nodes") {
        time_nodes<fe::KrelParams, fe::Rates>("first edition", n, fe::generate_krel_params(),
                                              fe::c_z, fe::H_z, fe::luminosity_distance);
        time_nodes<mt::KrelParams, mt::Rates>("micro-tuned", n, mt::generate_krel_params(), mt::c_z,
                                              mt::H_z, mt::luminosity_distance);
    }
    if (mode.empty() || mode == "arrays") {
        // Below 2000 the stride n / 2000 in time_arrays would be 0 and pick z[0] every time.
        if (n < 2000) {
            std::fprintf(stderr, "distance_speed: arrays needs N >= 2000\n");
            return 1;
        }
        time_arrays("first edition", n, fe::generate_krel_params(), fe::distance_modulus,
                    fe::distance_moduli);
        time_arrays("micro-tuned", n, mt::generate_krel_params(), mt::distance_modulus,
                    mt::distance_moduli);
    }
    if (mode == "ulps") {
        std::vector<double> data;
        // The files are pooled into one set. Without files the set is empty, and the other three
        // ranges are still measured.
        for (int i = 2; i < argc; ++i) {
            const std::vector<double> z = redshifts_in(argv[i]);
            data.insert(data.end(), z.begin(), z.end());
        }
        ulps_of<fe::KrelParams, fe::Rates>("first edition", fe::generate_krel_params(), data,
                                           fe::c_z, fe::H_z);
        ulps_of<mt::KrelParams, mt::Rates>("micro-tuned", mt::generate_krel_params(), data, mt::c_z,
                                           mt::H_z);
    }
    if (!mode.empty() && mode != "nodes" && mode != "arrays" && mode != "ulps") {
        std::fprintf(stderr, "distance_speed: unknown mode '%s' (nodes, arrays, ulps)\n",
                     mode.c_str());
        return 1;
    }
    return 0;
}
