// The fitting core against the model library and against its own
// definitions: the one-pass quadrature beside distance_modulus, the
// analytic marginalisation beside a numerical minimum over M, the fit's
// errors beside the spread of fits to synthetic data, and the free sets
// the data cannot determine.
#include "dn_probes/comparison.hpp"
#include "dn_probes/distance.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/probes.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/quadrature_grid.hpp"
#include "dn_probes/row_chunks.hpp"

#include "dn_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string data_directory = SN_FIT_TEST_DATA_DIR;

dn_probes::Dataset binned() { return dn_probes::shipped_binned_dataset(); }

dn_probes::Dataset full_table()
{
    return dn_probes::Dataset(dn_probes::read_table(data_directory + "/lcparam_full_long.txt"));
}

// Chunks of rows: every row once, in chunks that start at whole multiples
// of rows_per_chunk whatever the threads, and a chunk's exception in the
// caller.
TEST(RowChunks, EveryRowOnceInFixedChunks)
{
    const std::size_t chunk = dn_probes::rows_per_chunk;
    for (const unsigned threads : {1u, 3u, 8u}) {
        dn_probes::set_row_threads(threads);
        for (const std::size_t rows :
             {std::size_t{0}, std::size_t{1}, chunk, chunk + 1, 3 * chunk + 5}) {
            std::vector<int> seen(rows, 0);
            std::vector<std::size_t> ends(dn_probes::chunk_count(rows), 0);
            dn_probes::for_each_chunk(rows, [&](std::size_t begin, std::size_t end) {
                ends[begin / chunk] = begin % chunk == 0 ? end : 0;
                for (std::size_t i = begin; i < end; ++i)
                    ++seen[i];
            });
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(rows))
                << rows << " rows, " << threads << " threads";
            for (std::size_t c = 0; c < ends.size(); ++c)
                EXPECT_EQ(ends[c], std::min(rows, (c + 1) * chunk)) << rows << " rows, chunk " << c;
        }
        EXPECT_THROW(dn_probes::for_each_chunk(3 * chunk,
                                               [&](std::size_t begin, std::size_t) {
                                                   if (begin == chunk)
                                                       throw std::runtime_error("second chunk");
                                               }),
                     std::runtime_error);
    }
    dn_probes::set_row_threads(0);
}

// A table of more rows than one chunk (the shipped 1048 rows, 20 times
// over): the same chi^2, M and residuals, bit for bit, on 1 thread and on
// several, and 20 times the 1048 rows' chi^2 with their M.
TEST(RowChunks, ALargeTableGivesOneChi2WhateverTheThreads)
{
    const dn_probes::Dataset one = full_table();
    dn_probes::Table table = one.table();
    for (std::vector<double> dn_probes::Table::*column :
         {&dn_probes::Table::z, &dn_probes::Table::zhel, &dn_probes::Table::mu,
          &dn_probes::Table::err}) {
        const std::vector<double> rows = table.*column;
        for (int copy = 1; copy < 20; ++copy)
            (table.*column).insert((table.*column).end(), rows.begin(), rows.end());
    }
    const auto many = std::make_shared<const dn_probes::Dataset>(std::move(table));
    ASSERT_GT(many->size(), 2 * dn_probes::rows_per_chunk);
    const dn_probes::Likelihood likelihood = dn_probes::Likelihood::of(*many);
    const auto model = dn_probes::first_edition();
    const std::vector<double> values = model->stored_values();
    std::vector<std::vector<double>> w(2, std::vector<double>(many->size(), 0.0));
    std::vector<dn_probes::ProbeChi2> parts;
    for (const unsigned threads : {1u, 4u}) {
        dn_probes::set_row_threads(threads);
        parts.push_back(likelihood.evaluate(*model, values, w[parts.size()].data())[0]);
    }
    dn_probes::set_row_threads(0);
    EXPECT_EQ(parts[0].chi2, parts[1].chi2);
    EXPECT_EQ(parts[0].nuisance, parts[1].nuisance);
    EXPECT_EQ(w[0], w[1]);
    const dn_probes::Chi2 alone = dn_probes::chi2(*model, values, one);
    EXPECT_NEAR(parts[0].chi2, 20.0 * alone.chi2, 1e-10 * parts[0].chi2);
    EXPECT_NEAR(parts[0].nuisance, alone.M, 1e-12);
    double squares = 0.0;
    for (const double r : w[0])
        squares += r * r;
    EXPECT_NEAR(squares, parts[0].chi2, 1e-10 * parts[0].chi2);
}

// The one-pass quadrature gives the library's 1001-node moduli at every
// redshift of both shipped tables, within the trapezoid rule's own error.
TEST(Quadrature, MatchesDistanceModulusAtStoredRecords)
{
    const dn_probes::Table table = dn_probes::read_table(data_directory + "/lcparam_full_long.txt");
    const std::vector<double>& z = table.z;
    const auto first = dn_probes::first_edition();
    const auto micro = dn_probes::micro_tuned();
    const std::vector<double> fast_first =
        dn_probes::distance_moduli(*first, first->stored_values(), z);
    const std::vector<double> fast_micro =
        dn_probes::distance_moduli(*micro, micro->stored_values(), z);
    double worst = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double a = dn_model::first_edition::distance_modulus(
            z[i], dn_model::first_edition::generate_krel_params());
        const double b = dn_model::micro_tuned::distance_modulus(
            z[i], dn_model::micro_tuned::generate_krel_params());
        worst = std::max({worst, std::fabs(fast_first[i] - a), std::fabs(fast_micro[i] - b)});
    }
    std::printf("largest |fast - distance_modulus|: %.3g mag\n", worst);
    EXPECT_LT(worst, 1e-6);
    // The two differ at all (the trapezoid rule is not exact).
    EXPECT_GT(worst, 1e-12);
}

// A table with more rows than the grid has nodes takes its moduli from
// log10(D / z) at the nodes; its chi^2 and M stay those of a log10 a row
// (distance_moduli) to the rounding of A - B^2/E, and a joint likelihood,
// the probe alone and dn_probes::chi2 give the same bits.
TEST(Quadrature, InterpolatedModuliKeepTheChi2)
{
    const auto full = std::make_shared<const dn_probes::Dataset>(full_table());
    const dn_probes::Dataset bins = binned();
    ASSERT_TRUE(full->interpolates_moduli());
    ASSERT_FALSE(bins.interpolates_moduli());
    const auto probe = std::make_shared<dn_probes::SupernovaProbe>(full);
    const dn_probes::Likelihood joint(
        {probe, std::make_shared<dn_probes::BaoProbe>(dn_probes::shipped_bao())});
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> exponent(-1.0, 1.0);
    double largest = 0.0;
    for (const auto& model :
         {dn_probes::first_edition(), dn_probes::micro_tuned(), dn_probes::flat_lcdm()}) {
        for (int draw = 0; draw < 4; ++draw) {
            std::vector<double> values = model->stored_values();
            if (model->parameter_names().size() > 2) {
                values[dn_probes::parameter_index(*model, "beta")] = exponent(random);
                values[dn_probes::parameter_index(*model, "gamma")] = exponent(random);
            } else {
                values[0] = 0.3 + 0.2 * exponent(random);
            }
            const dn_probes::Chi2 fast = dn_probes::chi2(*model, values, *full);
            const std::vector<double> mu = dn_probes::distance_moduli(*model, values, *full);
            Eigen::VectorXd r(static_cast<Eigen::Index>(mu.size()));
            for (std::size_t i = 0; i < mu.size(); ++i)
                r[static_cast<Eigen::Index>(i)] = full->table().mu[i] - mu[i];
            const Eigen::VectorXd u = full->whiten(r);
            const double B = full->whitened_ones().dot(u);
            const double chi2 = u.dot(u) - B * B / full->ones_weight();
            largest = std::max(largest, std::fabs(fast.chi2 / chi2 - 1.0));
            EXPECT_NEAR(fast.chi2, chi2, 1e-10 * chi2) << model->name();
            EXPECT_NEAR(fast.M, B / full->ones_weight(), 1e-12) << model->name();
            EXPECT_EQ(joint.evaluate(*model, values)[0].chi2, fast.chi2);
            EXPECT_EQ(probe->evaluate(*model, values).chi2, fast.chi2);
        }
    }
    std::printf(
        "1048 rows, interpolated against a log10 a row: largest relative chi^2 "
        "difference %.2g\n",
        largest);
}

// Redshifts in any order, repeated, and far apart give what each alone gives,
// bit for bit: a value at z depends on z alone (quadrature.hpp).
TEST(Quadrature, CumulativeSumsDoNotDependOnOrder)
{
    const auto lcdm = dn_probes::flat_lcdm();
    const std::vector<double> z = {2.3, 0.01, 0.5, 0.5, 0.0101, 1.2};
    const std::vector<double> together = dn_probes::distance_moduli(*lcdm, {0.3, 70.0}, z);
    for (std::size_t i = 0; i < z.size(); ++i)
        EXPECT_EQ(together[i], dn_probes::flat_lcdm_distance_modulus(z[i], 0.3)) << z[i];
    EXPECT_EQ(together[2], together[3]);
}

// Golden-section search for the M that minimises chi2_at_M.
double numerical_best_M(const dn_probes::Model& model, const std::vector<double>& values,
                        const dn_probes::Dataset& data, double& chi2_min)
{
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = -25.0;
    double b = -15.0;
    for (int i = 0; i < 200; ++i) {
        const double c = b - ratio * (b - a);
        const double d = a + ratio * (b - a);
        if (dn_probes::chi2_at_M(model, values, data, c) <
            dn_probes::chi2_at_M(model, values, data, d))
            b = d;
        else
            a = c;
    }
    const double M = (a + b) / 2.0;
    chi2_min = dn_probes::chi2_at_M(model, values, data, M);
    return M;
}

TEST(Marginalisation, EqualsTheNumericalMinimumOverM)
{
    const dn_probes::Dataset sets[] = {binned(), full_table()};
    const std::shared_ptr<const dn_probes::Model> models[] = {
        dn_probes::flat_lcdm(), dn_probes::first_edition(), dn_probes::micro_tuned()};
    for (const dn_probes::Dataset& data : sets) {
        for (const auto& model : models) {
            const std::vector<double> values = model->stored_values();
            const dn_probes::Chi2 analytic = dn_probes::chi2(*model, values, data);
            double chi2_min = 0.0;
            const double M = numerical_best_M(*model, values, data, chi2_min);
            EXPECT_NEAR(analytic.M, M, 1e-7) << model->name() << ", N = " << data.size();
            EXPECT_NEAR(analytic.chi2, chi2_min, 1e-9 * chi2_min) << model->name();
            // Marginalising M is minimising over it: never above any M's chi^2.
            EXPECT_LE(analytic.chi2, dn_probes::chi2_at_M(*model, values, data, -19.3) + 1e-9);
        }
    }
}

// Synthetic data sets drawn from known parameters with the shipped bins'
// covariance: the fitted values scatter about the truth as their errors say.
// pull = (fit - truth) / error; over `sets` draws the mean has sampling
// error 1/sqrt(sets) and the standard deviation 1/sqrt(2 sets).
void check_pulls(const dn_probes::Model& model, const std::vector<std::string>& free,
                 std::vector<double> truth, int sets, unsigned seed)
{
    const dn_probes::Dataset shipped = binned();
    const std::vector<double> mu = dn_probes::distance_moduli(model, truth, shipped);
    const Eigen::MatrixXd L = shipped.covariance().llt().matrixL();
    const Eigen::MatrixXd systematic =
        shipped.covariance() -
        Eigen::MatrixXd(Eigen::Map<const Eigen::VectorXd>(shipped.table().err.data(),
                                                          static_cast<Eigen::Index>(shipped.size()))
                            .array()
                            .square()
                            .matrix()
                            .asDiagonal());
    std::mt19937_64 generator(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    const double M_true = -19.35;
    std::vector<std::vector<double>> pulls(free.size());
    for (int s = 0; s < sets; ++s) {
        Eigen::VectorXd noise(static_cast<Eigen::Index>(shipped.size()));
        for (Eigen::Index i = 0; i < noise.size(); ++i)
            noise[i] = normal(generator);
        const Eigen::VectorXd drawn = L * noise;
        dn_probes::Table table = shipped.table();
        for (std::size_t i = 0; i < table.mu.size(); ++i)
            table.mu[i] = mu[i] + M_true + drawn[static_cast<Eigen::Index>(i)];
        const dn_probes::Dataset data(table, &systematic, "synthetic");
        const dn_probes::FitResult result = dn_probes::fit(model, free, data, truth);
        for (std::size_t j = 0; j < free.size(); ++j) {
            const double t = truth[dn_probes::parameter_index(model, free[j])];
            pulls[j].push_back((result.free[j].value - t) / result.free[j].error);
        }
    }
    for (std::size_t j = 0; j < free.size(); ++j) {
        double sum = 0.0;
        for (const double p : pulls[j])
            sum += p;
        const double mean = sum / sets;
        double squares = 0.0;
        for (const double p : pulls[j])
            squares += (p - mean) * (p - mean);
        const double spread = std::sqrt(squares / (sets - 1));
        std::printf("%s, %s: pull mean %.3f, spread %.3f over %d sets\n", model.name().c_str(),
                    free[j].c_str(), mean, spread, sets);
        // Three sampling errors either way.
        EXPECT_LT(std::fabs(mean), 3.0 / std::sqrt(sets)) << model.name() << " " << free[j];
        EXPECT_LT(std::fabs(spread - 1.0), 3.0 / std::sqrt(2.0 * sets))
            << model.name() << " " << free[j] << ": spread " << spread;
    }
}

TEST(Pulls, FlatLcdmOm) { check_pulls(*dn_probes::flat_lcdm(), {"Om"}, {0.3, 70.0}, 400, 20181); }

TEST(Pulls, FirstEditionRefittedDefaultSet)
{
    const auto model = dn_probes::first_edition();
    check_pulls(*model, model->default_free(), model->stored_values(), 300, 1710);
}

// The fit of flat LCDM finds the minimum: chi^2 one error away is higher by
// about 1, and the Delta chi^2 = 1 interval brackets the best value.
TEST(Fit, FlatLcdmMinimumAndInterval)
{
    const dn_probes::Dataset data = binned();
    const auto lcdm = dn_probes::flat_lcdm();
    const dn_probes::FitResult f = dn_probes::fit(*lcdm, {"Om"}, data);
    const dn_probes::Estimate& Om = f.free.at(0);
    for (const double step : {-1.0, 1.0}) {
        const double rise =
            dn_probes::chi2(*lcdm, {Om.value + step * Om.error, 70.0}, data).chi2 - f.chi2;
        EXPECT_NEAR(rise, 1.0, 0.05) << step;
    }
    EXPECT_LT(Om.lower, Om.value);
    EXPECT_GT(Om.upper, Om.value);
    EXPECT_NEAR(dn_probes::chi2(*lcdm, {Om.lower, 70.0}, data).chi2 - f.chi2, 1.0, 1e-6);
    EXPECT_NEAR(dn_probes::chi2(*lcdm, {Om.upper, 70.0}, data).chi2 - f.chi2, 1.0, 1e-6);
    EXPECT_EQ(f.k, 2u);
    EXPECT_DOUBLE_EQ(f.aic, f.chi2 + 4.0);
    EXPECT_DOUBLE_EQ(f.bic, f.chi2 + 2.0 * std::log(40.0));
}

// Free sets that the distances cannot determine are refused with the names
// of the parameters involved.
TEST(Fit, SingularFreeSetsNameTheirParameters)
{
    const dn_probes::Dataset data = binned();
    struct Case {
        std::shared_ptr<const dn_probes::Model> model;
        std::vector<std::string> free;
        std::string message;
    };
    const Case cases[] = {
        {dn_probes::first_edition(),
         {"alpha", "beta", "gamma"},
         "--free alpha,beta,gamma: the first edition's alpha, beta and gamma cannot be told apart "
         "by the data (singular curvature matrix)"},
        {dn_probes::micro_tuned(),
         {"H0"},
         "--free H0: the micro-tuned edition's H0 does not change chi^2 once M is free (singular "
         "curvature matrix)"},
        {dn_probes::micro_tuned(),
         {"beta", "n_H"},
         "--free beta,n_H: the micro-tuned edition's n_H does not change chi^2 once M is free "
         "(singular curvature matrix)"},
        {dn_probes::first_edition(),
         {"k", "r0"},
         "--free k,r0: the first edition's k and r0 cannot be told apart by the data (singular "
         "curvature matrix)"},
        {dn_probes::first_edition(),
         {"Om_m"},
         "--free: the first edition has no parameter 'Om_m' (it has k, r0, Omega0, s0, alpha, "
         "beta, gamma, c0, H0, M)"},
    };
    for (const Case& c : cases) {
        try {
            dn_probes::fit(*c.model, c.free, data);
            ADD_FAILURE() << c.message;
        } catch (const dn_probes::InputError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(Fit, NotConvergingWithinItsEvaluationsIsAnError)
{
    const auto model = dn_probes::micro_tuned();
    try {
        dn_probes::fit(*model, {"beta", "gamma"}, binned(), {}, 6);
        ADD_FAILURE() << "converged in 6 evaluations";
    } catch (const dn_probes::InputError& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind("the fit of the micro-tuned edition with --free "
                             "beta,gamma did not converge (",
                             0),
                  0u)
            << error.what();
    }
}

TEST(Comparison, RowsAndDifferences)
{
    const std::vector<dn_probes::ComparedModel> rows = dn_probes::compare_models(binned());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].reading, "reference");
    EXPECT_EQ(rows[1].fit.k, 1u);
    EXPECT_EQ(rows[2].fit.k, 3u);
    for (const dn_probes::ComparedModel& row : rows)
        EXPECT_DOUBLE_EQ(row.delta_bic, row.fit.bic - rows[0].fit.bic) << row.label;
    // A refit never ends above the stored record it starts from.
    EXPECT_LE(rows[2].fit.chi2, rows[1].fit.chi2);
    EXPECT_LE(rows[4].fit.chi2, rows[3].fit.chi2);
}

TEST(Reading, KassRafteryScale)
{
    const struct {
        double delta;
        const char* reading;
    } cases[] = {
        {0.0, "no preference worth more than a mention"},
        {-1.99, "no preference worth more than a mention"},
        {2.0, "positive evidence for A"},
        {-5.9, "positive evidence for B"},
        {6.0, "strong evidence for A"},
        {-9.99, "strong evidence for B"},
        {10.0, "very strong evidence for A"},
        {-250.0, "very strong evidence for B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dn_probes::evidence_reading(c.delta, "A", "B"), c.reading) << c.delta;
}

// Flat LCDM with no dark energy, Om = 1 - Or (H = H0 x^1.5 sqrt(Om + Or x),
// x = 1 + z, D = 2 c/(H0 Om) (sqrt(Om + Or) - sqrt(Om + Or x) / sqrt(x)))
// has moduli exact to 1e-10 mag up to the last redshift of the domain, and
// the grid's size depends on the largest redshift alone.
TEST(Quadrature, BoundedInRedshiftAndStillExact)
{
    const std::vector<double> z = {0.5, 2.9, 3.0, 3.1, 10.0, 100.0, 1100.0};
    const auto model = dn_probes::flat_lcdm();
    const double Or = dn_probes::radiation_density(70.0);
    const double Om = 1.0 - Or;
    const std::vector<double> mu = dn_probes::distance_moduli(*model, {Om, 70.0}, z);
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double x = 1.0 + z[i];
        const double D = 2.0 * 299792.458 / (70.0 * Om) *
                         (std::sqrt(Om + Or) - std::sqrt(Om + Or * x) / std::sqrt(x));
        EXPECT_NEAR(mu[i], 5.0 * std::log10((1.0 + z[i]) * D) + 25.0, 1e-10) << z[i];
    }
    EXPECT_EQ(dn_probes::detail::quadrature_grid({1100.0}).nodes.size(), 29u * 16u);
    EXPECT_EQ(dn_probes::detail::quadrature_grid(z).nodes.size(), 29u * 16u);
    EXPECT_EQ(dn_probes::detail::quadrature_grid({2.3}).nodes.size(), 5u * 16u);
    EXPECT_EQ(dn_probes::detail::quadrature_grid(full_table().table().z).nodes.size(), 5u * 16u);
}

// One rule for every distance function: 0 < z <= 1100, else an InputError
// that names the value; never a NaN or an infinity.
TEST(Domain, DistancesOutsideItAreErrors)
{
    const auto model = dn_probes::flat_lcdm();
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    for (const double z : {0.0, -0.0, -0.5, -1.0, nan, inf, -inf, 1100.0000000000002, 1e300}) {
        EXPECT_THROW(dn_probes::flat_lcdm_distance_modulus(z, 0.3), dn_probes::InputError) << z;
        EXPECT_THROW(dn_probes::distance_moduli(*model, {0.3, 70.0}, {0.5, z}),
                     dn_probes::InputError)
            << z;
    }
    try {
        dn_probes::flat_lcdm_distance_modulus(-0.5, 0.3);
    } catch (const dn_probes::InputError& error) {
        EXPECT_STREQ(error.what(), "flat_lcdm_distance_modulus: z = -0.5 is outside 0 < z <= 1100");
    }
    EXPECT_TRUE(std::isfinite(dn_probes::flat_lcdm_distance_modulus(1100.0, 0.3)));
    EXPECT_TRUE(std::isfinite(dn_probes::flat_lcdm_distance_modulus(1e-300, 0.3)));
}

// A data set validates what it is given before it allocates or factors:
// each case is an InputError with this message.
// A covariance's numbers read as strtod reads them, bit for bit: decimals
// of 1 to 25 digits (many beyond what a double holds, so that the rounding
// decides), with a sign or a '+', hexadecimal ones, one that underflows to
// 0, in a file of several reading blocks (64 KiB of the counting reader, 4
// MiB of the one-pass reader of a table's covariance), so that numbers cross
// their ends; each value written at (i, j) and (j, i), as symmetry needs.
// Read alone, with the rows of a table, and with them but no count first.
TEST(Reading, CovarianceNumbersAreStrtodsBits)
{
    constexpr int n = 600;
    std::mt19937_64 rng(3801);
    std::vector<std::string> texts;
    for (int k = 0; k < n * (n + 1) / 2; ++k) {
        std::string text = k % 7 == 0 ? "+" : rng() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(rng() % 25);
        for (int d = 0; d < digits; ++d) {
            text += static_cast<char>('0' + rng() % 10);
            if (d == 0)
                text += '.';
        }
        text += "e" + std::to_string(static_cast<int>(rng() % 12) - 8);
        texts.push_back(text);
    }
    texts[1] = "0x1.8p-3";
    texts[2] = "-0X1P+2";
    texts[3] = "1e-400";
    texts[4] = "+.5";
    const auto text_at = [&](int i, int j) -> const std::string& {
        const int a = std::max(i, j);
        const int b = std::min(i, j);
        return texts[static_cast<std::size_t>(a * (a + 1) / 2 + b)];
    };
    dn_probes::Table table;
    table.source = "d.txt";
    table.z.assign(n, 0.5);
    table.rows_read = n;
    for (const bool counted : {true, false}) {
        const std::string path = testing::TempDir() + "covariance_numbers.txt";
        {
            std::ofstream out(path);
            if (counted)
                out << n << "\n";
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j)
                    out << text_at(i, j) << (j + 1 < n ? (j % 3 == 0 ? "\t" : " ") : "\r\n");
            }
        }
        ASSERT_GT(std::filesystem::file_size(path), 4u << 20);
        std::vector<Eigen::MatrixXd> matrices{dn_probes::read_covariance(path, table)};
        if (counted)
            matrices.push_back(dn_probes::read_covariance(path));
        std::remove(path.c_str());
        for (const Eigen::MatrixXd& matrix : matrices)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const double expected = std::strtod(text_at(i, j).c_str(), nullptr);
                    const double read = matrix(i, j);
                    ASSERT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
                        << text_at(i, j) << ": " << read << " against strtod's " << expected
                        << (counted ? "" : " (no count)");
                }
    }
}

// A last line without its line end that reaches the end of the first
// reading block (64 KiB) exactly: looking for more moves the line's bytes
// into a larger buffer and finds nothing, and the line must be taken from
// where its bytes are then (a fuzz finding: it was copied from the freed
// buffer, which AddressSanitizer reports).
TEST(Reading, LastLineWithoutLineEndAtTheFirstBlocksEnd)
{
    constexpr std::size_t block = 1u << 16;
    std::string text = "#name zcmb zhel dz mb dmb\n";
    int rows = 0;
    while (text.size() < block - 100) {
        text += std::to_string(rows) + " 0.5 0.5 0.0 14.5 0.03\n";
        ++rows;
    }
    std::string last = std::to_string(rows++) + " 0.5 0.5 0.0 14.5 0.03";
    last.append(block - text.size() - last.size(), ' ');
    text += last;
    ASSERT_EQ(text.size(), block);
    const std::string path = testing::TempDir() + "last_line_unended.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    const dn_probes::Table table = dn_probes::read_table(path);
    std::remove(path.c_str());
    ASSERT_EQ(table.z.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(table.mu.back(), 14.5);
    EXPECT_EQ(table.z.back(), 0.5);
}

TEST(Dataset, RefusesShapesAndValuesItCannotHold)
{
    const dn_probes::Table good{"t", {0.1, 0.5}, {0.1, 0.5}, {38.0, 42.0}, {0.1, 0.1}};
    struct Case {
        const char* name;
        dn_probes::Table table;
        Eigen::MatrixXd matrix;  // empty: no systematic matrix
        const char* message;
    };
    dn_probes::Table unequal = good;
    unequal.mu.pop_back();
    dn_probes::Table far = good;
    far.z[1] = 1e5;
    dn_probes::Table tiny_error = good;
    tiny_error.err[0] = 1e-320;
    dn_probes::Table huge_mu = good;
    huge_mu.mu[1] = 1e308;
    Eigen::MatrixXd asymmetric = Eigen::MatrixXd::Zero(2, 2);
    asymmetric(0, 1) = 1e-3;
    Eigen::MatrixXd with_nan = Eigen::MatrixXd::Zero(2, 2);
    with_nan(1, 1) = std::nan("");
    Eigen::MatrixXd huge = Eigen::MatrixXd::Zero(2, 2);
    huge(0, 0) = 1e300;
    const std::vector<Case> cases = {
        {"unequal columns",
         unequal,
         {},
         "t: z, zhel, mu and err must be of one length, at least 1 (not 2, 2, 1, 2)"},
        {"z beyond the domain", far, {}, "t: row 2: z must be >= 1e-05 and <= 1100, not 100000"},
        {"subnormal error",
         tiny_error,
         {},
         "t: row 1: err must be >= 1e-05 and <= 100, not 1e-320"},
        {"absurd magnitude", huge_mu, {}, "t: row 2: mu must lie within +-100, not 1e+308"},
        {"2 x 1", good, Eigen::MatrixXd::Zero(2, 1),
         "c: a covariance matrix must be square, not 2 x 1"},
        {"2 x 0", good, Eigen::MatrixXd::Zero(2, 0),
         "c: a covariance matrix must be square, not 2 x 0"},
        {"3 x 3 for 2 rows", good, Eigen::MatrixXd::Zero(3, 3),
         "c: holds a 3 x 3 matrix for the 2 rows of t"},
        {"not symmetric", good, asymmetric,
         "c: not symmetric: row 2, column 1 holds 0, its mirror 0.001"},
        {"NaN", good, with_nan, "c: row 2, column 2: not a finite number (nan)"},
        {"beyond the limit", good, huge,
         "c: row 1, column 1: a covariance must lie within "
         "+-10000, not 1e+300"},
    };
    for (const Case& c : cases) {
        try {
            if (c.matrix.size() == 0 && c.matrix.rows() == 0)
                dn_probes::Dataset(c.table);
            else
                dn_probes::Dataset(c.table, &c.matrix, "c");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const dn_probes::InputError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
        }
    }
}

// The fit names the cause in its start: a name twice, a value that is not
// finite, start values of the wrong length.
TEST(Fit, StartErrorsNameTheirCause)
{
    const dn_probes::Dataset data = binned();
    const auto model = dn_probes::first_edition();
    std::vector<double> start = model->stored_values();
    start[5] = std::nan("");  // beta
    const struct {
        std::vector<std::string> free;
        std::vector<double> start;
        const char* message;
    } cases[] = {
        {{"beta", "gamma", "beta"}, {}, "--free beta,gamma,beta: beta is named twice"},
        {{"gamma"}, start, "the first edition's start value of beta is not a finite number (nan)"},
        {{"beta"},
         {1.0, 2.0},
         "the start values hold 2 values for the 10 parameters of the "
         "first edition"},
    };
    for (const auto& c : cases) {
        try {
            dn_probes::fit(*model, c.free, data, c.start);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const dn_probes::InputError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
