// The probes beside the supernovae: their closed-form nuisance profiles, the
// slope of G, the readers' refusals and the pulls of a joint fit.
#include "sn_fit/comparison.hpp"
#include "sn_fit/fit.hpp"
#include "sn_fit/likelihood.hpp"
#include "sn_fit/probes.hpp"

#include "dn_model.hpp"

#include <Eigen/Cholesky>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// chi^2(a) = (y - a p)^T C^-1 (y - a p) minimised over a by golden-section
// search, without the closed form.
std::pair<double, double> numerical_minimum(const Eigen::VectorXd& y, const Eigen::VectorXd& p,
                                            const Eigen::MatrixXd& C, double lo, double hi)
{
    const Eigen::LDLT<Eigen::MatrixXd> solver(C);
    const auto chi2 = [&](double a) {
        const Eigen::VectorXd r = y - a * p;
        return r.dot(solver.solve(r));
    };
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 200; ++i) {
        const double x1 = hi - g * (hi - lo);
        const double x2 = lo + g * (hi - lo);
        (chi2(x1) < chi2(x2) ? hi : lo) = chi2(x1) < chi2(x2) ? x2 : x1;
    }
    const double a = (lo + hi) / 2.0;
    return {a, chi2(a)};
}

Eigen::VectorXd vector_of(const std::vector<double>& v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

TEST(ScaleProfile, BaoAndChronometersEqualTheNumericalMinimum)
{
    const sn_fit::BaoProbe bao(sn_fit::shipped_bao());
    const sn_fit::ChronometerProbe cc(sn_fit::shipped_chronometers());
    const std::unique_ptr<sn_fit::Model> models[] = {sn_fit::flat_lcdm(), sn_fit::first_edition(),
                                                     sn_fit::micro_tuned()};
    for (const auto& model : models) {
        const std::vector<double> values = model->stored_values();
        // BAO: data = (1/r_d) D.
        const sn_fit::ProbeChi2 closed = bao.evaluate(*model, values, nullptr);
        const auto [scale, chi2] =
            numerical_minimum(vector_of(bao.data().value), vector_of(bao.distances(*model, values)),
                              bao.data().covariance, 1e-3, 1e-1);
        EXPECT_NEAR(closed.chi2, chi2, 1e-9 * chi2) << model->name();
        EXPECT_NEAR(closed.nuisance, 1.0 / scale, 1e-6 * closed.nuisance) << model->name();

        // Chronometers: H = a H_model, H0 = a H_model(0).
        const sn_fit::ChronometerData& data = cc.data();
        std::vector<double> H;
        model->hubble_rate(values, data.z, H);
        Eigen::VectorXd sigma2 = vector_of(data.sigma).array().square();
        const auto [a, chi2_cc] = numerical_minimum(
            vector_of(data.H), vector_of(H), Eigen::MatrixXd(sigma2.asDiagonal()), 0.1, 10.0);
        const sn_fit::ProbeChi2 closed_cc = cc.evaluate(*model, values, nullptr);
        std::vector<double> H0;
        model->hubble_rate(values, {0.0}, H0);
        EXPECT_NEAR(closed_cc.chi2, chi2_cc, 1e-9 * chi2_cc) << model->name();
        EXPECT_NEAR(closed_cc.nuisance, a * H0[0], 1e-6 * closed_cc.nuisance) << model->name();
    }
}

// (d ln G/dz)(0) against a central difference of the library's G_z, at the
// stored records and at others.
TEST(GdotOverG, SlopeOfGMatchesAFiniteDifference)
{
    const double h = 1e-5;
    for (const auto& [alpha, beta] : {std::pair{0.340052, 0.360942}, {0.5, -0.2}, {0.1, -0.1}}) {
        auto first = dn_model::first_edition::generate_krel_params();
        auto micro = dn_model::micro_tuned::generate_krel_params();
        first.alpha = micro.alpha = alpha;
        first.beta = micro.beta = beta;
        const double d_first = (std::log(dn_model::first_edition::G_z(h, first)) -
                                std::log(dn_model::first_edition::G_z(-h, first))) /
                               (2.0 * h);
        const double d_micro = (std::log(dn_model::micro_tuned::G_z(h, micro)) -
                                std::log(dn_model::micro_tuned::G_z(-h, micro))) /
                               (2.0 * h);
        const std::unique_ptr<sn_fit::Model> models[] = {sn_fit::first_edition(),
                                                         sn_fit::micro_tuned()};
        for (const auto& model : models) {
            std::vector<double> values = model->stored_values();
            values[sn_fit::parameter_index(*model, "alpha")] = alpha;
            values[sn_fit::parameter_index(*model, "beta")] = beta;
            const double analytic = model->log_G_slope(values);
            EXPECT_NEAR(analytic, model->name() == "first edition" ? d_first : d_micro, 1e-8);
            std::vector<double> H0;
            model->hubble_rate(values, {0.0}, H0);
            EXPECT_DOUBLE_EQ(sn_fit::GdotProbe::prediction(*model, values),
                             -sn_fit::per_year(H0[0]) * analytic);
        }
    }
    const std::unique_ptr<sn_fit::Model> lcdm = sn_fit::flat_lcdm();
    EXPECT_EQ(sn_fit::GdotProbe::prediction(*lcdm, {0.3, 70.0}), 0.0);
    // H0 = 70 km/s/Mpc is 7.16e-11 per year.
    EXPECT_NEAR(sn_fit::per_year(70.0), 7.1586e-11, 1e-14);
}

std::string written(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Each case's files and the reason its error must name.
TEST(ProbeFiles, BadFilesAreRefusedWithTheirReason)
{
    const std::string means = "# z value quantity\n0.5 13.5 DM_over_rs\n0.5 21.8 DH_over_rs\n";
    const std::string cov = "0.03 -0.01\n-0.01 0.2\n";
    struct Case {
        const char* what;
        std::string means, cov;
        const char* reason;
    };
    const Case bao_cases[] = {
        {"too few covariance values", means, "0.03 -0.01 -0.01\n",
         "holds 3 values, where 2 measurements need 4"},
        {"too many covariance values", means, cov + "1\n", "more than the 4 values"},
        {"not positive definite", means, "1 2\n2 1\n", "not positive definite"},
        {"asymmetric", means, "1 0.1\n0.2 1\n", "not symmetric"},
        {"unknown quantity", "0.5 13.5 DA_over_rs\n", "1\n", "unknown quantity 'DA_over_rs'"},
        {"negative value", "0.5 -13.5 DM_over_rs\n", "1\n", "value must be a normal number > 0"},
        {"z beyond the domain", "2000 13.5 DM_over_rs\n", "1\n", "z must lie in (0, 1100]"},
        {"no rows", "# nothing\n", "1\n", "no data rows"},
        {"not a number", "0.5 x DM_over_rs\n", "1\n", "value is not a finite number: 'x'"},
    };
    for (const Case& c : bao_cases) {
        try {
            sn_fit::read_bao(written("means.txt", c.means), written("cov.txt", c.cov));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const sn_fit::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    const std::pair<const char*, const char*> cc_cases[] = {
        {"0.1 69 -19.6 Zhang2014\n", "sigma must be a normal number > 0"},
        {"0.1 69 0 x\n", "sigma must be a normal number > 0"},
        {"0.1 69\n", "too few columns (2), no sigma"},
        {"-0.1 69 19.6\n", "z must lie in (0, 1100]"},
        {"0.1 69 19.6 a b\n", "too many columns (5, at most 4)"},
    };
    for (const auto& [text, reason] : cc_cases) {
        try {
            sn_fit::read_chronometers(written("cc.txt", text));
            ADD_FAILURE() << text << ": accepted";
        } catch (const sn_fit::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    const std::pair<const char*, const char*> gdot_cases[] = {
        {"Gdot_over_G 7.1e-14 -7.6e-14 per_year\n", "sigma must be a normal number > 0"},
        {"Gdot 7.1e-14 7.6e-14 per_year\n", "unknown quantity 'Gdot'"},
        {"Gdot_over_G 7.1e-14 7.6e-14 per_second\n", "the unit must be per_year"},
        {"Gdot_over_G 1 1 per_year\nGdot_over_G 1 1 per_year\n", "one measurement only"},
    };
    for (const auto& [text, reason] : gdot_cases) {
        try {
            sn_fit::read_gdot(written("gdot.txt", text));
            ADD_FAILURE() << text << ": accepted";
        } catch (const sn_fit::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // Limits: a line longer than any table has, more measurements than any
    // probe has, values beyond any measured.
    const std::pair<std::string, const char*> limit_cases[] = {
        {std::string(70000, '1') + " 69 19.6\n", "a line of more than 65536 bytes"},
        {[] {
             std::string text;
             for (int i = 0; i < 10001; ++i)
                 text += "0.5 69 19.6\n";
             return text;
         }(),
         "more than 10000 measurements"},
        {"0.1 1e300 19.6\n", "H must lie within"},
        {"0.1 69 1e-320\n", "sigma is subnormal"},
    };
    for (const auto& [text, reason] : limit_cases) {
        try {
            sn_fit::read_chronometers(written("cc.txt", text));
            ADD_FAILURE() << reason << ": accepted";
        } catch (const sn_fit::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // A byte-order mark and CRLF line ends are read as plain text.
    const sn_fit::ChronometerData bom =
        sn_fit::read_chronometers(written("cc.txt", "\xEF\xBB\xBF# z H sigma\r\n0.1 69 19.6\r\n"));
    EXPECT_EQ(bom.H, std::vector<double>{69.0});
    for (const char* text : {"1e-13", "1e-13,0", "1e-13,x", "1e-13,1e-14,3", "2,1e-14"})
        EXPECT_THROW(sn_fit::parse_gdot(text), sn_fit::InputError) << text;
    EXPECT_EQ(sn_fit::parse_gdot("7.1e-14,7.6e-14").sigma, 7.6e-14);
}

// Synthetic BAO and chronometer sets drawn from flat LCDM with the shipped
// covariances and a fixed seed: the joint fit's Om scatters about the truth
// as its error says.  pull = (fit - truth) / error.
TEST(Pulls, FlatLcdmOmFromBaoAndChronometers)
{
    const sn_fit::BaoData bao = sn_fit::shipped_bao();
    const sn_fit::ChronometerData cc = sn_fit::shipped_chronometers();
    const std::unique_ptr<sn_fit::Model> lcdm = sn_fit::flat_lcdm();
    const std::vector<double> truth = {0.3, 70.0};
    const std::vector<double> D = sn_fit::BaoProbe(bao).distances(*lcdm, truth);
    std::vector<double> H;
    lcdm->hubble_rate(truth, cc.z, H);
    const Eigen::MatrixXd L = bao.covariance.llt().matrixL();
    const double inverse_r_d = 1.0 / 147.0;
    std::mt19937_64 generator(25);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int sets = 300;
    std::vector<double> pulls;
    for (int s = 0; s < sets; ++s) {
        sn_fit::BaoData b = bao;
        Eigen::VectorXd noise(static_cast<Eigen::Index>(D.size()));
        for (Eigen::Index i = 0; i < noise.size(); ++i)
            noise[i] = normal(generator);
        const Eigen::VectorXd drawn = L * noise;
        for (std::size_t i = 0; i < D.size(); ++i)
            b.value[i] = D[i] * inverse_r_d + drawn[static_cast<Eigen::Index>(i)];
        sn_fit::ChronometerData c = cc;
        for (std::size_t i = 0; i < H.size(); ++i)
            c.H[i] = H[i] * 0.97 + c.sigma[i] * normal(generator);
        const sn_fit::Likelihood likelihood(
            {std::make_shared<sn_fit::BaoProbe>(b), std::make_shared<sn_fit::ChronometerProbe>(c)});
        const sn_fit::FitResult result = sn_fit::fit(*lcdm, {"Om"}, likelihood, truth);
        pulls.push_back((result.free[0].value - truth[0]) / result.free[0].error);
    }
    double sum = 0.0;
    for (const double p : pulls)
        sum += p;
    const double mean = sum / sets;
    double squares = 0.0;
    for (const double p : pulls)
        squares += (p - mean) * (p - mean);
    const double spread = std::sqrt(squares / (sets - 1));
    std::printf("flat LCDM, Om from BAO + CC: pull mean %.3f, spread %.3f over %d sets\n", mean,
                spread, sets);
    EXPECT_LT(std::fabs(mean), 3.0 / std::sqrt(sets));
    EXPECT_LT(std::fabs(spread - 1.0), 3.0 / std::sqrt(2.0 * sets));
}

// The comparison of every shipped probe: a probe alone holds what it does
// not constrain, and the joint fit turns G's variation off.
TEST(Confrontation, EveryShippedProbe)
{
    const sn_fit::Likelihood likelihood(
        {std::make_shared<sn_fit::SupernovaProbe>(
             std::make_shared<const sn_fit::Dataset>(sn_fit::shipped_binned_dataset())),
         std::make_shared<sn_fit::BaoProbe>(sn_fit::shipped_bao()),
         std::make_shared<sn_fit::ChronometerProbe>(sn_fit::shipped_chronometers()),
         std::make_shared<sn_fit::GdotProbe>(sn_fit::shipped_gdot())});
    const sn_fit::Confrontation result = sn_fit::confront(likelihood);
    ASSERT_EQ(result.single.size(), 4u);
    ASSERT_EQ(result.joint.size(), 5u);
    // Chronometers: H(z) has no gamma.
    EXPECT_EQ(result.single[2][2].held, std::vector<std::string>{"gamma"});
    // Gdot/G alone: one datum, nothing refitted; flat LCDM's Om has no effect.
    EXPECT_TRUE(result.single[3][2].too_few_data);
    EXPECT_EQ(result.single[3][0].held, std::vector<std::string>{"Om"});
    // BAO alone: flat LCDM's Om as published for these data (0.2975 +- 0.0086).
    EXPECT_NEAR(result.single[1][0].fit.free[0].value, 0.2975, 5e-4);
    EXPECT_NEAR(result.single[1][0].fit.free[0].error, 0.0086, 5e-4);
    // The joint refits drive alpha + beta to about 0.
    for (const std::size_t row : {2u, 4u}) {
        const sn_fit::ComparedModel& refit = result.joint[row];
        EXPECT_LT(std::fabs(refit.model->log_G_slope(refit.fit.values)), 0.01) << refit.label;
        EXPECT_EQ(refit.fit.k, 5u);
        EXPECT_EQ(refit.fit.n, 84u);
    }
}

}  // namespace
