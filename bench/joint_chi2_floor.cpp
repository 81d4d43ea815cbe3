// The floor of the joint chi^2: the same chi^2 over every shipped probe (the
// 40 Pantheon bins with their covariance, the 13 DESI DR2 BAO distances, the
// 30 chronometers, Gdot/G) written as the plainest tight C++ there is, timed
// beside dn_probes::Likelihood::chi2 in the same process, sides interleaved.
//
// The floor takes the data as the product reads them (its readers; the
// Cholesky factors by Eigen's LLT, once) and then works on plain arrays:
//   - c/H by glibc's exp and sqrt at 24 Gauss-Legendre nodes in
//     u = ln(1 + z) on one panel [0, ln(1 + z_max)], and at the 7 distinct
//     BAO redshifts: 31 evaluations;
//   - every integral_0^z c/H dz' = integral_0^ln(1+z) (c/H) e^u du as a row
//     of one integration matrix (47 x 24, made once in long double from the
//     Legendre series of the interpolant at the nodes);
//   - mu = log10((1 + zhel) D) * 5 + 25 with glibc's log10, D_V with cbrt;
//   - whitening by column-wise forward substitution through the factors;
//   - each nuisance profiled out as the product does (chi^2 = A - B^2/E).
// The floor's value is not independent of the other redshifts (the panel
// ends at the largest one) and its digits are glibc's: it is a measure of
// the speed within reach, not a replacement.
//
//   joint_chi2_floor [ROUNDS [MILLISECONDS]]   (default 7 rounds of 200 ms a side)
//
// Pin it to one core for steady figures: taskset -c 2 build/bin/joint_chi2_floor
#include "dn_probes/dataset.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes.hpp"

#include <Eigen/Cholesky>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t nodes = 24;
constexpr double speed_of_light = 299792.458;  // km/s
constexpr double km_per_Mpc = 3.0856775814913673e19;
constexpr double seconds_per_year = 3.15576e7;

// The n Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on
// P_n in long double.
void gauss_legendre(std::size_t n, std::vector<long double>& x, std::vector<long double>& w)
{
    x.assign(n, 0.0L);
    w.assign(n, 0.0L);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (std::size_t i = 0; i < n; ++i) {
        long double t = std::cos(pi * (static_cast<long double>(n - i) - 0.25L) /
                                 (static_cast<long double>(n) + 0.5L));
        long double derivative = 0.0L;
        for (int iteration = 0; iteration < 100; ++iteration) {
            long double p0 = 1.0L;
            long double p1 = t;
            for (std::size_t m = 1; m < n; ++m) {
                const long double d = static_cast<long double>(m);
                const long double p2 = ((2.0L * d + 1.0L) * t * p1 - d * p0) / (d + 1.0L);
                p0 = p1;
                p1 = p2;
            }
            derivative = static_cast<long double>(n) * (t * p1 - p0) / (t * t - 1.0L);
            const long double step = p1 / derivative;
            t -= step;
            if (std::fabs(step) < 1e-19L)
                break;
        }
        x[i] = t;
        w[i] = 2.0L / ((1.0L - t * t) * derivative * derivative);
    }
}

// P_0..P_(n-1) at t.
std::vector<long double> legendre(std::size_t n, long double t)
{
    std::vector<long double> p(n, 1.0L);
    if (n > 1)
        p[1] = t;
    for (std::size_t m = 1; m + 1 < n; ++m) {
        const long double d = static_cast<long double>(m);
        p[m + 1] = ((2.0L * d + 1.0L) * t * p[m] - d * p[m - 1]) / (d + 1.0L);
    }
    return p;
}

// integral_-1^s P_m for m = 0..n-1: (s + 1) for m = 0, (P_(m+1) - P_(m-1)) / (2m + 1).
std::vector<long double> legendre_integrals(std::size_t n, long double s)
{
    const std::vector<long double> p = legendre(n + 1, s);
    std::vector<long double> r(n);
    r[0] = s + 1.0L;
    for (std::size_t m = 1; m < n; ++m)
        r[m] = (p[m + 1] - p[m - 1]) / (2.0L * static_cast<long double>(m) + 1.0L);
    return r;
}

// The lower factor of C as a column-major array.
std::vector<double> lower_factor(const Eigen::MatrixXd& covariance)
{
    const Eigen::LLT<Eigen::MatrixXd> llt(covariance);
    const Eigen::MatrixXd L = llt.matrixL();
    return std::vector<double>(L.data(), L.data() + L.size());
}

// v := L^-1 v, L lower and column-major (n x n), column by column.
inline void forward_substitute(const double* L, std::size_t n, double* v)
{
    for (std::size_t j = 0; j < n; ++j) {
        const double* column = L + j * n;
        const double x = v[j] / column[j];
        v[j] = x;
        for (std::size_t i = j + 1; i < n; ++i)
            v[i] -= column[i] * x;
    }
}

// The model's c/H and H as plain functions of L = ln(1 + z) and x = 1 + z.
struct Rates {
    enum class Kind { lcdm, first, micro } kind;
    // lcdm: Om, Or, Ode, H0; editions: n_c, n_m, c0, c_unit, matter (G0 0.3 or
    // Om_m), dark energy (0.7 or Om_de), H0^2.
    double a = 0, b = 0, c0 = 0, c_unit = 0, matter = 0, dark = 0, H0 = 0, H0_square = 0;
    double slope = 0;  // d ln G / dz at 0

    double H(double L, double x) const
    {
        if (kind == Kind::lcdm) {
            const double x2 = x * x;
            return H0 * std::sqrt((a * (x2 * x) + b * (x2 * x2)) + dark);
        }
        if (kind == Kind::first)
            return std::sqrt((matter * std::exp(b * L) + dark) * H0_square);
        return std::sqrt((std::exp(b * L) * matter + dark) * H0_square);
    }
    double c(double L) const
    {
        if (kind == Kind::lcdm)
            return speed_of_light;
        return (std::exp(a * L) * c0) * c_unit;
    }
};

Rates rates_of(const dn_probes::Model& model, const std::vector<double>& v)
{
    Rates r{};
    const auto at = [&](const char* name) { return v[dn_probes::parameter_index(model, name)]; };
    if (model.name() == "flat LCDM") {
        r.kind = Rates::Kind::lcdm;
        const double h = at("H0") / 100.0;
        r.a = at("Om");
        r.b = (2.4729753287140890e-5 * (1.0 + 0.22710731766 * 3.044)) / (h * h);
        r.dark = (1.0 - r.a) - r.b;
        r.H0 = at("H0");
        return r;
    }
    const double alpha = at("alpha");
    r.kind = model.name() == "first edition" ? Rates::Kind::first : Rates::Kind::micro;
    r.a = alpha * at("gamma");
    r.b = (alpha + at("beta")) + 3.0;
    r.c0 = at("c0");
    r.c_unit = speed_of_light / r.c0;
    r.H0_square = at("H0") * at("H0");
    if (r.kind == Rates::Kind::first) {
        r.matter = ((((at("Omega0") * at("k")) * at("k")) * at("r0")) / at("s0")) * 0.3;
        r.dark = 0.7;
    } else {
        r.matter = at("Om_m");
        r.dark = at("Om_de");
    }
    r.slope = alpha + at("beta");
    return r;
}

// Everything the floor needs that does not depend on the parameters.
struct Floor {
    // The nodes: u_k, z_k + 1, and the distinct BAO redshifts after them.
    std::vector<double> L, x;
    std::size_t points = 0;  // nodes + distinct BAO redshifts
    // D = W f: W column-major (rows x nodes), rows = supernovae then the
    // distinct BAO redshifts.
    std::vector<double> W;
    std::size_t rows = 0;
    // Supernovae.
    std::size_t n_sn = 0;
    std::vector<double> m, zhel1, L_sn, e_sn;
    double E_sn = 0;
    // BAO: each row's distinct redshift, quantity and z; the factor, L^-1 values.
    std::size_t n_bao = 0;
    std::vector<std::size_t> bao_point;
    std::vector<dn_probes::BaoQuantity> bao_quantity;
    std::vector<double> bao_z, L_bao, u_bao;
    double uu_bao = 0;
    // Chronometers: ln(1 + z), 1 + z, H / sigma, 1 / sigma.
    std::vector<double> L_cc, x_cc, u_cc, inv_sigma_cc;
    double uu_cc = 0;
    // Gdot/G.
    double gdot = 0, gdot_sigma = 0;

    // Work arrays.
    mutable std::vector<double> f, D, r, t;
};

Floor make_floor(const dn_probes::Dataset& sn, const dn_probes::BaoData& bao,
                 const dn_probes::ChronometerData& cc, const dn_probes::GdotMeasurement& gdot)
{
    Floor F;
    std::map<double, std::size_t> distinct;
    std::vector<double> bao_points;
    for (const double z : bao.z)
        if (distinct.emplace(z, bao_points.size()).second)
            bao_points.push_back(z);
    for (const double z : bao.z)
        F.bao_point.push_back(distinct[z]);
    const dn_probes::Table& table = sn.table();
    std::vector<double> targets = table.z;
    targets.insert(targets.end(), bao_points.begin(), bao_points.end());
    const long double u_max =
        std::log1p(static_cast<long double>(*std::max_element(targets.begin(), targets.end())));

    std::vector<long double> gx, gw;
    gauss_legendre(nodes, gx, gw);
    const long double half = u_max / 2.0L;
    std::vector<std::vector<long double>> p_at_node(nodes);
    for (std::size_t k = 0; k < nodes; ++k) {
        const long double u = half * (gx[k] + 1.0L);
        F.L.push_back(static_cast<double>(u));
        F.x.push_back(static_cast<double>(std::exp(u)));
        p_at_node[k] = legendre(nodes, gx[k]);
    }
    for (const double z : bao_points) {
        F.L.push_back(std::log1p(z));
        F.x.push_back(1.0 + z);
    }
    F.points = F.L.size();

    // integral_0^z f dz' = half sum_k [sum_m (2m+1)/2 R_m(s) w_k P_m(x_k)] e^(u_k) f_k.
    F.rows = targets.size();
    F.W.assign(F.rows * nodes, 0.0);
    for (std::size_t i = 0; i < F.rows; ++i) {
        const long double s = std::log1p(static_cast<long double>(targets[i])) / half - 1.0L;
        const std::vector<long double> R = legendre_integrals(nodes, s);
        for (std::size_t k = 0; k < nodes; ++k) {
            long double sum = 0.0L;
            for (std::size_t m = 0; m < nodes; ++m)
                sum += (static_cast<long double>(m) + 0.5L) * R[m] * gw[k] * p_at_node[k][m];
            const long double u = half * (gx[k] + 1.0L);
            F.W[k * F.rows + i] = static_cast<double>(half * sum * std::exp(u));
        }
    }

    F.n_sn = table.z.size();
    F.m = table.mu;
    for (const double z : table.zhel)
        F.zhel1.push_back(z + 1.0);
    F.L_sn = lower_factor(sn.covariance());
    F.e_sn.assign(F.n_sn, 1.0);
    forward_substitute(F.L_sn.data(), F.n_sn, F.e_sn.data());
    for (const double e : F.e_sn)
        F.E_sn += e * e;

    F.n_bao = bao.z.size();
    F.bao_quantity = bao.quantity;
    F.bao_z = bao.z;
    F.L_bao = lower_factor(bao.covariance);
    F.u_bao = bao.value;
    forward_substitute(F.L_bao.data(), F.n_bao, F.u_bao.data());
    for (const double u : F.u_bao)
        F.uu_bao += u * u;

    for (std::size_t i = 0; i < cc.z.size(); ++i) {
        F.L_cc.push_back(std::log1p(cc.z[i]));
        F.x_cc.push_back(1.0 + cc.z[i]);
        F.u_cc.push_back(cc.H[i] / cc.sigma[i]);
        F.inv_sigma_cc.push_back(1.0 / cc.sigma[i]);
        F.uu_cc += F.u_cc.back() * F.u_cc.back();
    }
    F.gdot = gdot.value;
    F.gdot_sigma = gdot.sigma;
    F.f.resize(F.points);
    F.D.resize(F.rows);
    F.r.resize(std::max(F.n_sn, F.n_bao));
    F.t.resize(F.n_bao);
    return F;
}

// The joint chi^2 at one parameter point.
double floor_chi2(const Floor& F, const Rates& rates)
{
    double* f = F.f.data();
    for (std::size_t k = 0; k < F.points; ++k)
        f[k] = rates.c(F.L[k]) / rates.H(F.L[k], F.x[k]);
    double* D = F.D.data();
    std::fill(D, D + F.rows, 0.0);
    for (std::size_t k = 0; k < nodes; ++k) {
        const double* column = F.W.data() + k * F.rows;
        const double fk = f[k];
        for (std::size_t i = 0; i < F.rows; ++i)
            D[i] += column[i] * fk;
    }

    // Supernovae: r = m - mu, u = L^-1 r, chi^2 = u.u - (e.u)^2 / E.
    double* r = F.r.data();
    for (std::size_t i = 0; i < F.n_sn; ++i)
        r[i] = F.m[i] - (std::log10(F.zhel1[i] * D[i]) * 5.0 + 25.0);
    forward_substitute(F.L_sn.data(), F.n_sn, r);
    double A = 0.0, B = 0.0;
    for (std::size_t i = 0; i < F.n_sn; ++i) {
        A += r[i] * r[i];
        B += F.e_sn[i] * r[i];
    }
    const double sn = A - (B * B) / F.E_sn;

    // BAO: t = L^-1 D(model), 1/r_d profiled out.
    double* t = F.t.data();
    for (std::size_t i = 0; i < F.n_bao; ++i) {
        const std::size_t p = F.bao_point[i];
        const double D_M = D[F.n_sn + p];
        const double D_H = f[nodes + p];
        switch (F.bao_quantity[i]) {
            case dn_probes::BaoQuantity::DM:
                t[i] = D_M;
                break;
            case dn_probes::BaoQuantity::DH:
                t[i] = D_H;
                break;
            case dn_probes::BaoQuantity::DV:
                t[i] = std::cbrt((F.bao_z[i] * (D_M * D_M)) * D_H);
                break;
        }
    }
    forward_substitute(F.L_bao.data(), F.n_bao, t);
    double tu = 0.0, tt = 0.0;
    for (std::size_t i = 0; i < F.n_bao; ++i) {
        tu += t[i] * F.u_bao[i];
        tt += t[i] * t[i];
    }
    const double bao = F.uu_bao - (tu * tu) / tt;

    // Chronometers: the scale of H profiled out.
    double hu = 0.0, hh = 0.0;
    for (std::size_t i = 0; i < F.L_cc.size(); ++i) {
        const double h = rates.H(F.L_cc[i], F.x_cc[i]) * F.inv_sigma_cc[i];
        hu += h * F.u_cc[i];
        hh += h * h;
    }
    const double cc = F.uu_cc - (hu * hu) / hh;

    // Gdot/G at the model's H(0).
    const double H0 = rates.H(0.0, 1.0);
    const double pull =
        ((0.0 - H0 / km_per_Mpc * seconds_per_year * rates.slope) - F.gdot) / F.gdot_sigma;
    return ((sn + bao) + cc) + pull * pull;
}

using Clock = std::chrono::steady_clock;

// Nanoseconds a call of f over the points, cycled for about `ms`.
double ns_per_call(const std::function<double(std::size_t)>& f, std::size_t count, double ms,
                   double& sink)
{
    std::size_t calls = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0.0;
    while (elapsed < ms * 1e-3) {
        for (std::size_t i = 0; i < count; ++i)
            sink += f(i);
        calls += count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed * 1e9 / static_cast<double>(calls);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Random points of the model: beta, gamma in [-1, 1] for the editions,
// Om in [0.1, 0.5] for flat LCDM.
std::vector<std::vector<double>> points_of(const dn_probes::Model& model)
{
    std::mt19937_64 random(1);
    std::vector<std::vector<double>> points(100, model.stored_values());
    const bool lcdm = model.name() == "flat LCDM";
    std::uniform_real_distribution<double> exponent(-1.0, 1.0);
    std::uniform_real_distribution<double> matter(0.1, 0.5);
    for (std::vector<double>& p : points) {
        if (lcdm) {
            p[dn_probes::parameter_index(model, "Om")] = matter(random);
        } else {
            p[dn_probes::parameter_index(model, "beta")] = exponent(random);
            p[dn_probes::parameter_index(model, "gamma")] = exponent(random);
        }
    }
    return points;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const double ms = argc > 2 ? std::atof(argv[2]) : 200.0;
    const auto bins =
        std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset());
    const dn_probes::BaoData bao = dn_probes::shipped_bao();
    const dn_probes::ChronometerData cc = dn_probes::shipped_chronometers();
    const dn_probes::GdotMeasurement gdot = dn_probes::shipped_gdot();
    const dn_probes::Likelihood joint({std::make_shared<dn_probes::SupernovaProbe>(bins),
                                       std::make_shared<dn_probes::BaoProbe>(bao),
                                       std::make_shared<dn_probes::ChronometerProbe>(cc),
                                       std::make_shared<dn_probes::GdotProbe>(gdot)});
    const Floor floor = make_floor(*bins, bao, cc, gdot);

    std::printf(
        "joint chi^2 (%s: %zu supernova bins, %zu BAO, %zu chronometers, Gdot/G),\n"
        "ns a call, medians of %d rounds of %.0f ms a side, sides interleaved\n",
        joint.keys().c_str(), bins->size(), bao.z.size(), cc.z.size(), rounds, ms);
    std::printf("  product: %zu c/H and %zu H evaluations a call; floor: %zu c/H and %zu H\n",
                joint.ratio_nodes(), joint.rate_nodes(), floor.points, cc.z.size() + 1);
    std::printf("  %-22s %10s %10s %8s %16s\n", "model", "product", "floor", "ratio",
                "max |rel diff|");
    double sink = 0.0;
    bool agree = true;
    std::vector<std::unique_ptr<dn_probes::Model>> models;
    models.push_back(dn_probes::flat_lcdm());
    models.push_back(dn_probes::first_edition());
    models.push_back(dn_probes::micro_tuned());
    for (const auto& model : models) {
        const std::vector<std::vector<double>> points = points_of(*model);
        std::vector<Rates> rates;
        double worst = 0.0;
        for (const std::vector<double>& p : points) {
            rates.push_back(rates_of(*model, p));
            const double product = joint.chi2(*model, p);
            const double ours = floor_chi2(floor, rates.back());
            worst = std::max(worst, std::fabs(ours - product) / std::fabs(product));
        }
        agree = agree && worst < 1e-9;
        const std::function<double(std::size_t)> product = [&](std::size_t i) {
            return joint.chi2(*model, points[i]);
        };
        const std::function<double(std::size_t)> ours = [&](std::size_t i) {
            return floor_chi2(floor, rates[i]);
        };
        std::vector<double> product_ns, floor_ns, ratios;
        for (int round = 0; round < rounds; ++round) {
            const bool product_first = round % 2 == 0;
            const double a = ns_per_call(product_first ? product : ours, points.size(), ms, sink);
            const double b = ns_per_call(product_first ? ours : product, points.size(), ms, sink);
            product_ns.push_back(product_first ? a : b);
            floor_ns.push_back(product_first ? b : a);
            ratios.push_back(product_ns.back() / floor_ns.back());
        }
        std::printf("  %-22s %10.1f %10.1f %8.2f %16.1e\n", model->name().c_str(),
                    median(product_ns), median(floor_ns), median(ratios), worst);
    }
    std::printf(
        "  (ratio: the median of the rounds' product / floor; the floor's setup, its\n"
        "  integration matrix and factors, is outside the timing, as the product's is)\n");
    if (!agree) {
        std::fprintf(stderr,
                     "joint_chi2_floor: the floor's chi^2 differs from the product's by "
                     "1e-9 relative or more\n");
        return 1;
    }
    return sink == 0.0 ? 1 : 0;
}
