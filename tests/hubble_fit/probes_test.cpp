// The probes beside the supernovae: their closed-form nuisance profiles, the
// slope of G, the readers' refusals and the pulls of a joint fit.
#include "dn_probes/probes/cmb.hpp"
#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/comparison.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes.hpp"
#include "dn_probes/shipped_probes.hpp"

#include "dn_model.hpp"

#include <Eigen/Cholesky>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// chi^2(a) = (y - a p)^T C^-1 (y - a p) minimised over a by golden-section
// search, without the closed form.
std::pair<double, double> numerical_minimum(const Eigen::VectorXd& y, const Eigen::VectorXd& p,
                                            const Eigen::MatrixXd& C, double lo, double hi)
{
    // C is factored once here, and each trial a then costs one solve. The search calls chi2 four
    // times a step, so a factorisation inside the lambda would be repeated hundreds of times.
    const Eigen::LDLT<Eigen::MatrixXd> solver(C);
    // solve(r) gives C^-1 r without forming the inverse, so the lambda returns r^T C^-1 r. As a
    // function of a this is a parabola with one minimum, which the bracketing below relies on.
    const auto chi2 = [&](double a) {
        const Eigen::VectorXd r = y - a * p;
        return r.dot(solver.solve(r));
    };
    // The golden ratio's inverse, 0.618034, by which each step shortens the bracket.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    // The bracket shrinks by 0.618^200, about 1e-42, so the search ends at the limit of rounding
    // long before the loop does. The minimum must lie between the starting lo and hi: outside them
    // the search would settle on an end of the bracket without a sign of it.
    for (int i = 0; i < 200; ++i) {
        // Two inner points, placed symmetrically. For lo = 0.001 and hi = 0.1 they are x1 = 0.0388
        // and x2 = 0.0622. If chi^2 is smaller at x1 the minimum lies below x2 and hi moves there;
        // otherwise, a tie included, lo moves up to x1. The assignment picks the end and its new
        // value by the same comparison, so the two cannot disagree.
        const double x1 = hi - g * (hi - lo);
        const double x2 = lo + g * (hi - lo);
        (chi2(x1) < chi2(x2) ? hi : lo) = chi2(x1) < chi2(x2) ? x2 : x1;
    }
    // By now lo and hi agree to rounding, so the midpoint stands for either; chi^2 is evaluated
    // afresh there.
    const double a = (lo + hi) / 2.0;
    return {a, chi2(a)};
}

// The Map is a view of v's own storage; returning a VectorXd copies the numbers, so the result may
// outlive v.
Eigen::VectorXd vector_of(const std::vector<double>& v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

// Each probe's closed-form profile is set beside a search that knows only the data, the model's
// prediction and the covariance. An error in the algebra of the profile therefore cannot cancel
// out of the comparison.
TEST(ScaleProfile, BaoAndChronometersEqualTheNumericalMinimum)
{
    // BAO alone, and with the CMB's acoustic scale sharing its 1/r_d.
    const dn_probes::BaoProbe baos[] = {
        dn_probes::BaoProbe(dn_probes::shipped_bao()),
        dn_probes::BaoProbe(dn_probes::with_acoustic_scale(dn_probes::shipped_bao(),
                                                           dn_probes::shipped_acoustic_scale()))};
    const dn_probes::ChronometerProbe cc(dn_probes::shipped_chronometers());
    const std::unique_ptr<dn_probes::Model> models[] = {
        dn_probes::flat_lcdm(), dn_probes::first_edition(), dn_probes::micro_tuned()};
    // Stored values are enough here: the profile has to be the minimum at any parameters, whether
    // or not the model fits the data well there.
    for (const auto& model : models) {
        const std::vector<double> values = model->stored_values();
        for (const dn_probes::BaoProbe& bao : baos) {
            // data = (1/r_d) D, one 1/r_d for every row.
            const dn_probes::ProbeChi2 closed = bao.evaluate(*model, values, nullptr);
            // The scale searched is 1/r_d, and the bracket 1e-3 to 1e-1 covers r_d from 10 to 1000
            // Mpc. An r_d of 147 Mpc is a scale of 0.0068, well inside.
            const auto [scale, chi2] = numerical_minimum(vector_of(bao.data().value),
                                                         vector_of(bao.distances(*model, values)),
                                                         bao.data().covariance, 1e-3, 1e-1);
            // chi^2 is flat at its minimum, so a small miss in the scale hardly changes it and a
            // relative 1e-9 can be asked for.
            EXPECT_NEAR(closed.chi2, chi2, 1e-9 * chi2) << model->name() << " " << bao.key();
            // The probe reports r_d, the search its inverse, hence 1 / scale. The tolerance is
            // looser than chi^2's because a search on function values finds the place of a minimum
            // only to about the square root of rounding, near 1e-8.
            EXPECT_NEAR(closed.nuisance, 1.0 / scale, 1e-6 * closed.nuisance) << model->name();
        }

        // Chronometers: H = a H_model, H0 = a H_model(0).
        const dn_probes::ChronometerData& data = cc.data();
        // The model's rate at the data's redshifts, with its own H0 in it; the factor a found
        // below rescales that H0 to the one the data prefer.
        std::vector<double> H;
        model->hubble_rate(values, data.z, H);
        // Independent errors: the covariance is diagonal with sigma squared on it, spelled out as
        // a full matrix so that the same search serves both probes.
        Eigen::VectorXd sigma2 = vector_of(data.sigma).array().square();
        const auto [a, chi2_cc] = numerical_minimum(
            vector_of(data.H), vector_of(H), Eigen::MatrixXd(sigma2.asDiagonal()), 0.1, 10.0);
        // The probe is asked for chi^2 and nuisance only; the null pointer says that no whitened
        // residuals are wanted.
        const dn_probes::ProbeChi2 closed_cc = cc.evaluate(*model, values, nullptr);
        std::vector<double> H0;
        // H at z = 0 turns the dimensionless a into km/s/Mpc. With a model H0 of 70 and a = 0.97
        // the probe has to report 67.9.
        model->hubble_rate(values, {0.0}, H0);
        EXPECT_NEAR(closed_cc.chi2, chi2_cc, 1e-9 * chi2_cc) << model->name();
        EXPECT_NEAR(closed_cc.nuisance, a * H0[0], 1e-6 * closed_cc.nuisance) << model->name();
    }
}

// (d ln G/dz)(0) against a central difference of the library's G_z, at the
// stored records and at others.
TEST(GdotOverG, SlopeOfGMatchesAFiniteDifference)
{
    // A central difference errs by about h^2, 1e-10, and by rounding over 2h, about 1e-11. Both
    // stay well below the 1e-8 allowed; a much smaller h would let the rounding grow.
    const double h = 1e-5;
    // The last pair has alpha + beta = 0, the combination towards which the joint refits further
    // down are driven.
    for (const auto& [alpha, beta] : {std::pair{0.340052, 0.360942}, {0.5, -0.2}, {0.1, -0.1}}) {
        auto first = dn_model::first_edition::generate_krel_params();
        auto micro = dn_model::micro_tuned::generate_krel_params();
        first.alpha = micro.alpha = alpha;
        first.beta = micro.beta = beta;
        // The logarithm is differenced, so the result is d ln G/dz without a division by G(0). G_z
        // is evaluated at -h too, a redshift just below zero.
        const double d_first = (std::log(dn_model::first_edition::G_z(h, first)) -
                                std::log(dn_model::first_edition::G_z(-h, first))) /
                               (2.0 * h);
        const double d_micro = (std::log(dn_model::micro_tuned::G_z(h, micro)) -
                                std::log(dn_model::micro_tuned::G_z(-h, micro))) /
                               (2.0 * h);
        const std::unique_ptr<dn_probes::Model> models[] = {dn_probes::first_edition(),
                                                            dn_probes::micro_tuned()};
        for (const auto& model : models) {
            // The vector is a copy of the stored values with two entries replaced, found by name
            // so that the test does not depend on where an edition keeps them.
            std::vector<double> values = model->stored_values();
            values[dn_probes::parameter_index(*model, "alpha")] = alpha;
            values[dn_probes::parameter_index(*model, "beta")] = beta;
            // The analytic slope at z = 0 must equal the difference of the same edition's G_z,
            // which the model's name selects in the next check.
            const double analytic = model->log_G_slope(values);
            EXPECT_NEAR(analytic, model->name() == "first edition" ? d_first : d_micro, 1e-8);
            std::vector<double> H0;
            // Since dz/dt = -(1 + z) H, today's rate is -H0 times the slope. A G that grows with
            // redshift therefore has a negative Gdot/G, and the minus sign in the expected value
            // carries that.
            model->hubble_rate(values, {0.0}, H0);
            EXPECT_DOUBLE_EQ(dn_probes::GdotProbe::prediction(*model, values),
                             -dn_probes::per_year(H0[0]) * analytic);
        }
    }
    // Flat LCDM has a constant G, so the prediction is compared with zero exactly and not within a
    // tolerance. Its two values are Om and H0, in that order.
    const std::unique_ptr<dn_probes::Model> lcdm = dn_probes::flat_lcdm();
    EXPECT_EQ(dn_probes::GdotProbe::prediction(*lcdm, {0.3, 70.0}), 0.0);
    // H0 = 70 km/s/Mpc is 7.16e-11 per year.
    EXPECT_NEAR(dn_probes::per_year(70.0), 7.1586e-11, 1e-14);
}

// The CMB point as PROVENANCE.md derives it: D_M(z_*)/r_d = 100 / (1.04110
// x 1.018417) with theta_*'s relative error, joined to the BAO's data and
// covariance as one more, independent row.
TEST(AcousticScale, ThePointAndItsRow)
{
    // In numbers, the point is 94.3152 with sigma 0.0480, a relative error of 0.00053 / 1.04110 =
    // 5.09e-4.
    const dn_probes::AcousticScale scale = dn_probes::shipped_acoustic_scale();
    EXPECT_EQ(scale.z_star, 1089.92);
    EXPECT_DOUBLE_EQ(scale.value, 100.0 / (1.04110 * 1.018417));
    EXPECT_NEAR(scale.value, 94.3152, 5e-5);
    EXPECT_DOUBLE_EQ(scale.sigma / scale.value, 0.00053 / 1.04110);
    const dn_probes::BaoData bao = dn_probes::shipped_bao();
    const dn_probes::BaoData joined = dn_probes::with_acoustic_scale(bao, scale);
    // n is both the number of BAO rows and the zero-based index of the row appended after them.
    const auto n = static_cast<Eigen::Index>(bao.z.size());
    ASSERT_EQ(joined.z.size(), bao.z.size() + 1);
    EXPECT_EQ(joined.cmb_rows, 1u);
    EXPECT_EQ(joined.quantity.back(), dn_probes::BaoQuantity::DM);
    // The block of the original measurements has to be carried over bit for bit, so that adding
    // the point leaves their correlations alone.
    EXPECT_EQ(joined.covariance.topLeftCorner(n, n), bao.covariance);
    // A norm of exactly zero means that every entry left of the diagonal in the new row is zero:
    // the point is uncorrelated with the BAO.
    EXPECT_EQ(joined.covariance.row(n).head(n).norm(), 0.0);
    EXPECT_EQ(joined.covariance(n, n), scale.sigma * scale.sigma);
    // The key changes with the added row, so output can tell the two data sets apart.
    EXPECT_STREQ(dn_probes::BaoProbe(joined).key(), "bao+cmb");
}

// Union3 alone, with its total covariance (dmb = 0 in every row), flat LCDM:
// Om as published, 0.356 (+0.028 -0.026).
TEST(Union3, FlatLcdmAlone)
{
    const dn_probes::Likelihood union3({dn_probes::shipped_probe("union3")});
    EXPECT_EQ(union3.size(), 22u);
    // Om is the one parameter named as free; free[0] below is its estimate.
    const dn_probes::FitResult fit = dn_probes::fit(*dn_probes::flat_lcdm(), {"Om"}, union3);
    const dn_probes::Estimate& Om = fit.free[0];
    EXPECT_NEAR(Om.value, 0.356, 0.001);
    // upper and lower are the ends of the interval and not offsets, so the published +0.028 and
    // -0.026 are differences from the value: about 0.384 and 0.330 around 0.356. Each side is
    // checked by itself because the interval is not symmetric.
    EXPECT_NEAR(Om.upper - Om.value, 0.028, 0.001);
    EXPECT_NEAR(Om.value - Om.lower, 0.026, 0.001);
    std::printf("Union3, flat LCDM: Om = %.4f (%+.4f, %+.4f)\n", Om.value, Om.lower - Om.value,
                Om.upper - Om.value);
}

// The probes under an assumption against finite differences and ratios of
// the model library's own c_z and G_z, at the stored records and others.
TEST(AssumedProbes, PredictionsFromTheLibrarysCAndG)
{
    // The checks below address the probes by position, so their number and order are settled
    // first, by key.
    const std::vector<dn_probes::AssumedProbe> probes = dn_probes::shipped_assumed_probes();
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_STREQ(probes[0].key, "clock");
    EXPECT_STREQ(probes[1].key, "quasar");
    EXPECT_EQ(probes[1].z, 1.15);
    EXPECT_STREQ(probes[2].key, "bbn");
    EXPECT_EQ(probes[2].z, 3.0e8);
    const double h = 1e-5;
    // The third pair nearly cancels the first edition's stored alpha of 0.340052 and has a small
    // gamma, so it tries the case of a G that hardly varies; the second gives beta a negative
    // sign.
    for (const auto& [beta, gamma] : {std::pair{0.360942, 0.993975}, {-0.3, 0.2}, {-0.34, -0.01}}) {
        auto first = dn_model::first_edition::generate_krel_params();
        auto micro = dn_model::micro_tuned::generate_krel_params();
        first.beta = micro.beta = beta;
        first.gamma = micro.gamma = gamma;
        namespace fe = dn_model::first_edition;
        namespace mt = dn_model::micro_tuned;
        // Each two-element array holds the first edition at 0 and the micro-tuned one at 1, the
        // order of models[] below. The loop over m pairs them by that index alone.
        const double slope[2] = {
            (std::log(fe::c_z(h, first)) - std::log(fe::c_z(-h, first))) / (2.0 * h),
            (std::log(mt::c_z(h, micro)) - std::log(mt::c_z(-h, micro))) / (2.0 * h)};
        // The quasar's quantity is c(0) / c(z) - 1, the relative change of 1/c between now and z =
        // 1.15. It is zero for a constant c.
        const double quasar[2] = {fe::c_z(0.0, first) / fe::c_z(1.15, first) - 1.0,
                                  mt::c_z(0.0, micro) / mt::c_z(1.15, micro) - 1.0};
        // The bbn probe's quantity is the ratio of G then to G now, so no variation means 1 and
        // not 0.
        const double bbn[2] = {fe::G_z(3.0e8, first) / fe::G_z(0.0, first),
                               mt::G_z(3.0e8, micro) / mt::G_z(0.0, micro)};
        const double H0[2] = {fe::H_z(0.0, first), mt::H_z(0.0, micro)};
        const std::unique_ptr<dn_probes::Model> models[] = {dn_probes::first_edition(),
                                                            dn_probes::micro_tuned()};
        for (int m = 0; m < 2; ++m) {
            // alpha and the other parameters keep their stored values, as they do in the library
            // records above; only beta and gamma are replaced on both sides.
            std::vector<double> values = models[m]->stored_values();
            values[dn_probes::parameter_index(*models[m], "beta")] = beta;
            values[dn_probes::parameter_index(*models[m], "gamma")] = gamma;
            const std::string name = models[m]->name();
            EXPECT_NEAR(models[m]->log_c_slope(values), slope[m], 1e-8) << name;
            // The sign is plus, opposite to Gdot/G's: the quantity varies as 1/c, whose logarithm
            // changes at +H0 times the slope of ln c. The tolerance is scaled by H0 per year,
            // about 7e-11, because an absolute 1e-8 would be larger than the prediction itself and
            // would accept anything.
            EXPECT_NEAR(dn_probes::assumed_prediction(probes[0], *models[m], values),
                        slope[m] * dn_probes::per_year(H0[m]), 1e-8 * dn_probes::per_year(H0[m]))
                << name;
            // An absolute tolerance, since subtracting 1 can leave a value near zero, where a
            // relative one would ask for more digits than the difference holds.
            EXPECT_NEAR(dn_probes::assumed_prediction(probes[1], *models[m], values), quasar[m],
                        1e-13)
                << name;
            // At z = 3e8 a power of 1 + z can be very large or very small, so this tolerance is
            // relative to the expected ratio.
            EXPECT_NEAR(dn_probes::assumed_prediction(probes[2], *models[m], values), bbn[m],
                        1e-12 * bbn[m])
                << name;
        }
    }
    // Flat LCDM varies neither.
    const std::unique_ptr<dn_probes::Model> lcdm = dn_probes::flat_lcdm();
    // The comparison with "bbn" gives the expected number directly: true is 1, the ratio of an
    // unchanging G, and false is 0, the change that clock and quasar then see. The std::string
    // makes it a comparison of text and not of pointers.
    for (const dn_probes::AssumedProbe& p : probes)
        EXPECT_EQ(dn_probes::assumed_prediction(p, *lcdm, {0.3, 70.0}),
                  p.key == std::string("bbn"));
}

// The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
// closed before its path is returned to a reader. Binary mode keeps line ends as given, which the
// CRLF case needs. A second call with the same name replaces the file, so two files needed at once
// must have two names.
std::string written(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Each case's files and the reason its error must name.
TEST(ProbeFiles, BadFilesAreRefusedWithTheirReason)
{
    // Two measurements at one redshift, so a matching covariance has 2 x 2 = 4 values; the counts
    // in the first two messages follow from this.
    const std::string means = "# z value quantity\n0.5 13.5 DM_over_rs\n0.5 21.8 DH_over_rs\n";
    const std::string cov = "0.03 -0.01\n-0.01 0.2\n";
    struct Case {
        // Used only to say which case failed.
        const char* what;
        std::string means, cov;
        // A part of the message, not the whole: the rest of the wording may change without
        // breaking the test.
        const char* reason;
    };
    // The covariance cases keep good means, and the means cases keep the valid 1 x 1 covariance,
    // so each has one thing to be refused for. The matrix 1 2 / 2 1 is symmetric but has the
    // eigenvalues 3 and -1, which separates the test of definiteness from that of symmetry.
    const Case bao_cases[] = {
        {"too few covariance values", means, "0.03 -0.01 -0.01\n",
         "holds 3 values, where 2 measurements need 4"},
        {"too many covariance values", means, cov + "1\n",
         "holds 5 values, where 2 measurements need 4 (the N x N values row by row"},
        {"not positive definite", means, "1 2\n2 1\n", "not positive definite"},
        {"asymmetric", means, "1 0.1\n0.2 1\n", "not symmetric"},
        {"unknown quantity", "0.5 13.5 DA_over_rs\n", "1\n", "unknown quantity 'DA_over_rs'"},
        {"negative value", "0.5 -13.5 DM_over_rs\n", "1\n", "value must be a normal number > 0"},
        {"z beyond the domain", "2000 13.5 DM_over_rs\n", "1\n", "z must lie in (0, 1100]"},
        {"no rows", "# nothing\n", "1\n", "no data rows"},
        {"not a number", "0.5 x DM_over_rs\n", "1\n", "value is not a finite number: 'x'"},
    };
    // Reaching ADD_FAILURE means that the reader took the file. An exception of another type is
    // not caught here, and fails the test too.
    for (const Case& c : bao_cases) {
        try {
            dn_probes::read_bao(written("means.txt", c.means), written("cov.txt", c.cov));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const dn_probes::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // A row holds z, H, sigma and an optional source, so two columns are too few and five too
    // many. A negative and a zero sigma are separate cases because both must fall to the same
    // rule.
    const std::pair<const char*, const char*> cc_cases[] = {
        {"0.1 69 -19.6 Zhang2014\n", "sigma must be a normal number > 0"},
        {"0.1 69 0 x\n", "sigma must be a normal number > 0"},
        {"0.1 69\n", "too few columns (2), no sigma"},
        {"-0.1 69 19.6\n", "z must lie in (0, 1100]"},
        {"0.1 69 19.6 a b\n", "too many columns (5, at most 4)"},
    };
    for (const auto& [text, reason] : cc_cases) {
        try {
            dn_probes::read_chronometers(written("cc.txt", text));
            ADD_FAILURE() << text << ": accepted";
        } catch (const dn_probes::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // In the last case each row is valid by itself; it is their number that has to be refused.
    const std::pair<const char*, const char*> gdot_cases[] = {
        {"Gdot_over_G 7.1e-14 -7.6e-14 per_year\n", "sigma must be a normal number > 0"},
        {"Gdot 7.1e-14 7.6e-14 per_year\n", "unknown quantity 'Gdot'"},
        {"Gdot_over_G 7.1e-14 7.6e-14 per_second\n", "the unit must be per_year"},
        {"Gdot_over_G 1 1 per_year\nGdot_over_G 1 1 per_year\n", "one measurement only"},
    };
    for (const auto& [text, reason] : gdot_cases) {
        try {
            dn_probes::read_gdot(written("gdot.txt", text));
            ADD_FAILURE() << text << ": accepted";
        } catch (const dn_probes::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // Limits: a line longer than any table has, more measurements than any
    // probe has, values beyond any measured.
    const std::pair<std::string, const char*> limit_cases[] = {
        {std::string(70000, '1') + " 69 19.6\n", "a line of more than 65536 bytes"},
        {[] {
             // Builds 10001 rows, one more than the limit. Each row is valid, so the count is the
             // only ground for refusal.
             std::string text;
             for (int i = 0; i < 10001; ++i)
                 text += "0.5 69 19.6\n";
             return text;
         }(),
         "more than 10000 measurements"},
        {"0.1 1e300 19.6\n", "H must lie within"},
        {"0.1 69 1e-320\n", "sigma is subnormal"},
    };
    // A failure here prints the reason and not the text, which for the first case would be 70000
    // characters.
    for (const auto& [text, reason] : limit_cases) {
        try {
            dn_probes::read_chronometers(written("cc.txt", text));
            ADD_FAILURE() << reason << ": accepted";
        } catch (const dn_probes::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // A byte-order mark and CRLF line ends are read as plain text.
    const dn_probes::ChronometerData bom = dn_probes::read_chronometers(
        written("cc.txt", "\xEF\xBB\xBF# z H sigma\r\n0.1 69 19.6\r\n"));
    // The mark precedes the '#', so the first line is recognised as a comment only once the mark
    // is gone; otherwise it would be taken for a row.
    EXPECT_EQ(bom.H, std::vector<double>{69.0});
    // Each refusal is one line, the quoted text printable (a fuzz finding: a
    // SIGMA of "\n.4e-611" was quoted with its line end).
    for (const char* text :
         {"1e-13", "1e-13,0", "1e-13,x", "1e-13,1e-14,3", "2,1e-14", "3e4,\n.4e-611"}) {
        // The reason may be any; what is checked is that the text is refused and that its message
        // holds no line end.
        try {
            dn_probes::parse_gdot(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const dn_probes::InputError& error) {
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
        }
    }
    // The accepted form, after the refused ones: the value, a comma, then sigma.
    EXPECT_EQ(dn_probes::parse_gdot("7.1e-14,7.6e-14").sigma, 7.6e-14);
}

// Synthetic BAO and chronometer sets drawn from flat LCDM with the shipped
// covariances and a fixed seed: the joint fit's Om scatters about the truth
// as its error says.  pull = (fit - truth) / error.
TEST(Pulls, FlatLcdmOmFromBaoAndChronometers)
{
    const dn_probes::BaoData bao = dn_probes::shipped_bao();
    const dn_probes::ChronometerData cc = dn_probes::shipped_chronometers();
    const std::unique_ptr<dn_probes::Model> lcdm = dn_probes::flat_lcdm();
    const std::vector<double> truth = {0.3, 70.0};
    // Distances of the true model, before any scale; the same vector serves all sets, since only
    // the noise differs.
    const std::vector<double> D = dn_probes::BaoProbe(bao).distances(*lcdm, truth);
    std::vector<double> H;
    lcdm->hubble_rate(truth, cc.z, H);
    // With C = L L^T, L times independent unit normals has covariance C. This gives the drawn BAO
    // values the correlations of the real ones.
    const Eigen::MatrixXd L = bao.covariance.llt().matrixL();
    // The true r_d is 147 Mpc. The fit profiles it, so its choice should not move Om.
    const double inverse_r_d = 1.0 / 147.0;
    // The seed fixes the sequence, and the order of draws is part of it: BAO noise first, then the
    // chronometers, set by set. Reordering them gives other sets. The standard leaves
    // normal_distribution's algorithm open, so the printed figures may differ between standard
    // libraries.
    std::mt19937_64 generator(25);
    std::normal_distribution<double> normal(0.0, 1.0);
    const int sets = 300;
    std::vector<double> pulls;
    for (int s = 0; s < sets; ++s) {
        // A copy of the shipped data in which only the values are replaced; redshifts, quantities
        // and covariance stay.
        dn_probes::BaoData b = bao;
        Eigen::VectorXd noise(static_cast<Eigen::Index>(D.size()));
        for (Eigen::Index i = 0; i < noise.size(); ++i)
            noise[i] = normal(generator);
        const Eigen::VectorXd drawn = L * noise;
        for (std::size_t i = 0; i < D.size(); ++i)
            b.value[i] = D[i] * inverse_r_d + drawn[static_cast<Eigen::Index>(i)];
        dn_probes::ChronometerData c = cc;
        // The factor 0.97 makes the drawn H0 67.9 where the model has 70. The chronometers' own
        // nuisance has to absorb it, without passing the offset on to Om.
        for (std::size_t i = 0; i < H.size(); ++i)
            c.H[i] = H[i] * 0.97 + c.sigma[i] * normal(generator);
        const dn_probes::Likelihood likelihood({std::make_shared<dn_probes::BaoProbe>(b),
                                                std::make_shared<dn_probes::ChronometerProbe>(c)});
        const dn_probes::FitResult result = dn_probes::fit(*lcdm, {"Om"}, likelihood, truth);
        // If the errors are right the pulls have mean 0 and spread 1: errors too small would give
        // a spread above 1, errors too large one below.
        pulls.push_back((result.free[0].value - truth[0]) / result.free[0].error);
    }
    double sum = 0.0;
    for (const double p : pulls)
        sum += p;
    const double mean = sum / sets;
    double squares = 0.0;
    for (const double p : pulls)
        squares += (p - mean) * (p - mean);
    // Divided by sets - 1, as the mean was taken from the same pulls.
    const double spread = std::sqrt(squares / (sets - 1));
    std::printf("flat LCDM, Om from BAO + CC: pull mean %.3f, spread %.3f over %d sets\n", mean,
                spread, sets);
    // Three standard errors of the mean of 300 unit pulls: 3 / sqrt(300) = 0.173.
    EXPECT_LT(std::fabs(mean), 3.0 / std::sqrt(sets));
    // The standard error of a spread of 1 is about 1 / sqrt(2 n), so the limit is 3 / sqrt(600) =
    // 0.122.
    EXPECT_LT(std::fabs(spread - 1.0), 3.0 / std::sqrt(2.0 * sets));
}

// The comparison of every shipped probe: a probe alone holds what it does
// not constrain, and the joint fit turns G's variation off.
TEST(Confrontation, EveryShippedProbe)
{
    // The order fixes the first index of result.single below: 0 supernovae, 1 BAO, 2 chronometers,
    // 3 Gdot/G. The second index is the model's row.
    const dn_probes::Likelihood likelihood(
        {std::make_shared<dn_probes::SupernovaProbe>(
             std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset())),
         std::make_shared<dn_probes::BaoProbe>(dn_probes::shipped_bao()),
         std::make_shared<dn_probes::ChronometerProbe>(dn_probes::shipped_chronometers()),
         std::make_shared<dn_probes::GdotProbe>(dn_probes::shipped_gdot())});
    const dn_probes::Confrontation result = dn_probes::confront(likelihood);
    // These sizes are asserted, not expected, because the lines below index into both tables.
    ASSERT_EQ(result.single.size(), 4u);
    // flat LCDM; each edition stored, matter held, refitted.
    ASSERT_EQ(result.joint.size(), 7u);
    // Row 0 is flat LCDM, rows 1 to 3 the first edition and 4 to 6 the micro-tuned one, each as
    // stored, matter held and refitted.
    EXPECT_EQ(result.joint[2].kind, dn_probes::RowKind::matter_held);
    EXPECT_EQ(result.joint[3].kind, dn_probes::RowKind::refitted);
    // Chronometers: H(z) has no gamma.
    EXPECT_EQ(result.single[2][2].held, std::vector<std::string>{"gamma"});
    EXPECT_EQ(result.single[2][3].held, std::vector<std::string>{"gamma"});
    // Gdot/G alone: one datum, nothing refitted; flat LCDM's Om has no effect.
    EXPECT_TRUE(result.single[3][2].too_few_data);
    EXPECT_TRUE(result.single[3][3].too_few_data);
    // A held parameter is named in the row, so a fit that says nothing about it cannot pass for a
    // measurement of it.
    EXPECT_EQ(result.single[3][0].held, std::vector<std::string>{"Om"});
    // BAO alone, flat LCDM with radiation, beside the DESI DR2 paper's BAO-only
    // Om = 0.2975 +- 0.0086 (their model has 0.06 eV of neutrino mass).
    EXPECT_NEAR(result.single[1][0].fit.free[0].value, 0.2975, 5e-4);
    EXPECT_NEAR(result.single[1][0].fit.free[0].error, 0.0086, 5e-4);
    // The joint refits drive alpha + beta to about 0.
    for (const std::size_t row : {2u, 3u, 5u, 6u}) {
        const dn_probes::ComparedModel& refit = result.joint[row];
        // The slope of ln G at z = 0 is what Gdot/G limits, so it is tested directly and not
        // through the sum of two fitted values.
        EXPECT_LT(std::fabs(refit.model->log_G_slope(refit.fit.values)), 0.01) << refit.label;
        // Rows 3 and 6 are the full refits and free one parameter more, the matter density, than
        // rows 2 and 5.
        EXPECT_EQ(refit.fit.k, row % 3 == 0 ? 6u : 5u) << refit.label;
        // The count is over all probes: 40 supernova bins, 13 BAO values, one Gdot/G and the
        // chronometers, which leaves 30 for these.
        EXPECT_EQ(refit.fit.n, 84u);
    }
    // With the matter density free the two editions are one family: the
    // same chi^2 and exponents.
    const dn_probes::Exponents first = dn_probes::exponents_of(result.joint[3]);
    const dn_probes::Exponents micro = dn_probes::exponents_of(result.joint[6]);
    // chi^2 agrees more closely than the exponents below, for at a minimum a small shift of the
    // parameters changes it only in second order.
    EXPECT_NEAR(result.joint[3].fit.chi2, result.joint[6].fit.chi2, 1e-6);
    EXPECT_NEAR(first.n_c, micro.n_c, 1e-4);
    EXPECT_NEAR(first.n_c_error, micro.n_c_error, 1e-4);
    // n_c's error is gamma's times alpha (alpha held).
    const dn_probes::Estimate& gamma = result.joint[3].fit.free[1];
    // Guards the index above: the next line is meaningful only if free[1] is gamma.
    EXPECT_EQ(gamma.name, "gamma");
    // n_c is alpha times gamma, linear in gamma once alpha is fixed, so the error scales by the
    // stored alpha of 0.340052.
    EXPECT_NEAR(first.n_c_error, 0.340052 * gamma.error, 1e-12);
}

}  // namespace

namespace {

// Distance of x from the reference value y in units in the last place of y.
double ulps(double x, double y)
{
    // The gap from |y| to the next double above it. For y = 1 that is 2.2e-16, so an x of 1 +
    // 4.4e-16 is 2 ulps away. The absolute value makes the measure the same for either sign.
    const double ulp = std::nextafter(std::fabs(y), INFINITY) - std::fabs(y);
    return std::fabs(x - y) / ulp;
}

// Every quadrature node and every redshift of the shipped data: the grids
// of the 40 bins, of the 1048 rows, of the BAO and of the BAO with the bins
// (the joint grid), and the BAO and chronometer redshifts themselves.
std::vector<double> data_nodes()
{
    const dn_probes::Dataset bins = dn_probes::shipped_binned_dataset();
    const dn_probes::Table full =
        dn_probes::read_table(dn_probes::shipped_data_directory() + "/lcparam_full_long.txt");
    const dn_probes::BaoData bao = dn_probes::shipped_bao();
    const dn_probes::ChronometerData cc = dn_probes::shipped_chronometers();
    // The joint list is the bins' redshifts with the BAO's appended, not sorted; the grid is built
    // from it as it stands.
    std::vector<double> joint = bins.table().z;
    joint.insert(joint.end(), bao.z.begin(), bao.z.end());
    std::vector<double> nodes = bao.z;
    nodes.insert(nodes.end(), cc.z.begin(), cc.z.end());
    // H is needed at z = 0 as well, for H0. Redshifts that occur twice in the list are left in, as
    // they only repeat a check.
    nodes.push_back(0.0);
    for (const std::vector<double>* z :
         std::vector<const std::vector<double>*>{&bins.table().z, &full.z, &bao.z, &joint}) {
        // nodes is copied out of the temporary grid, which is gone after this statement.
        const std::vector<double> grid = dn_probes::detail::quadrature_grid(*z).nodes;
        nodes.insert(nodes.end(), grid.begin(), grid.end());
    }
    return nodes;
}

// The largest distances of the model's c/H and H from the literal
// c_z / H_z and H_z at these values.
template <typename Params>
std::pair<double, double> largest_ulps(const dn_probes::Model& model,
                                       const std::vector<double>& values, const Params& p,
                                       double (*c_z)(double, Params), double (*H_z)(double, Params),
                                       const std::vector<double>& nodes)
{
    std::vector<double> ratio;
    std::vector<double> rate;
    // integrand fills ratio with c/H, one value a node, in the order of nodes; the loop below
    // relies on that order.
    model.integrand(values, nodes, ratio);
    model.hubble_rate(values, nodes, rate);
    double ratio_ulps = 0.0;
    double rate_ulps = 0.0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The reference is itself rounded, in c_z, in H_z and in their quotient, so the distance
        // holds the rounding of both ways of computing and not the model's error alone.
        ratio_ulps = std::max(ratio_ulps, ulps(ratio[i], c_z(nodes[i], p) / H_z(nodes[i], p)));
        rate_ulps = std::max(rate_ulps, ulps(rate[i], H_z(nodes[i], p)));
    }
    return {ratio_ulps, rate_ulps};
}

template <typename Params>
void check_edition_ulps(const dn_probes::Model& model, double (*c_z)(double, Params),
                        double (*H_z)(double, Params), const std::vector<double>& nodes)
{
    // Both parts of the check start from this vector; the draws change beta and gamma in copies of
    // it.
    const std::vector<double> stored = model.stored_values();
    const std::size_t beta = dn_probes::parameter_index(model, "beta");
    const std::size_t gamma = dn_probes::parameter_index(model, "gamma");
    // The record as the model builds it: its fields in the model's order.
    const auto record = [&](const std::vector<double>& values) {
        Params p{};
        // memcpy into an object is defined only for a trivially copyable type, so a record that
        // gained a std::string, say, would stop the build here.
        static_assert(std::is_trivially_copyable<Params>::value, "a record of doubles");
        // Finds a field added on one side only. Fields in a different order would have the same
        // size, so the record's order must be kept equal to the model's by hand.
        EXPECT_EQ(sizeof(Params), values.size() * sizeof(double));
        std::memcpy(&p, values.data(), sizeof(Params));
        return p;
    };
    const auto [ratio, rate] = largest_ulps(model, stored, record(stored), c_z, H_z, nodes);
    std::printf("%s, stored record, %zu nodes: c/H %.0f ulps, H %.0f ulps\n", model.name().c_str(),
                nodes.size(), ratio, rate);
    // The limits are the ones models.hpp states; a change in how the rates are computed that
    // exceeds them needs both places changed.
    EXPECT_LE(ratio, 8.0) << model.name();
    EXPECT_LE(rate, 6.0) << model.name();

    // A fixed seed, so that a draw beyond the limits can be repeated. beta is drawn before gamma
    // in each round.
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> exponent(-3.0, 3.0);
    double wide_ratio = 0.0;
    double wide_rate = 0.0;
    for (int draw = 0; draw < 100; ++draw) {
        std::vector<double> values = stored;
        values[beta] = exponent(random);
        values[gamma] = exponent(random);
        const auto [r, h] = largest_ulps(model, values, record(values), c_z, H_z, nodes);
        wide_ratio = std::max(wide_ratio, r);
        wide_rate = std::max(wide_rate, h);
    }
    std::printf("%s, beta and gamma in [-3, 3], 100 draws: c/H %.0f ulps, H %.0f ulps\n",
                model.name().c_str(), wide_ratio, wide_rate);
    // The limits are wider than for the stored record because a power is exp(n ln(1 + z)): an
    // absolute error in the exponent becomes a relative error of the result, and it grows with n.
    EXPECT_LE(wide_ratio, 36.0) << model.name();
    EXPECT_LE(wide_rate, 18.0) << model.name();
}

}  // namespace

// The editions' c/H and H (dn_model's Rates, ln(z + 1) once per node)
// against the literal c_z / H_z and H_z at the data's nodes, within the
// ulps models.hpp states.
TEST(ModelsThroughRates, StayWithinTheStatedUlpsOfTheLiteralFunctions)
{
    // Both editions are measured at the same nodes. The record type is given explicitly, as it
    // fixes which signature of c_z and H_z is meant.
    const std::vector<double> nodes = data_nodes();
    check_edition_ulps<dn_model::first_edition::KrelParams>(*dn_probes::first_edition(),
                                                            &dn_model::first_edition::c_z,
                                                            &dn_model::first_edition::H_z, nodes);
    check_edition_ulps<dn_model::micro_tuned::KrelParams>(
        *dn_probes::micro_tuned(), &dn_model::micro_tuned::c_z, &dn_model::micro_tuned::H_z, nodes);
}

// One pass for every probe of a Likelihood: a probe alone gives the bits of
// its own pass (and the supernovae those of the supernova fit), and every
// probe keeps its bits together with the others, since the quadrature's
// panels are the same whatever the redshifts.
TEST(SharedPass, ProbesAloneAndTogether)
{
    const auto dataset =
        std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset());
    const std::vector<std::shared_ptr<const dn_probes::Probe>> probes{
        std::make_shared<dn_probes::SupernovaProbe>(dataset),
        std::make_shared<dn_probes::BaoProbe>(dn_probes::shipped_bao()),
        std::make_shared<dn_probes::ChronometerProbe>(dn_probes::shipped_chronometers()),
        std::make_shared<dn_probes::GdotProbe>(dn_probes::shipped_gdot())};
    const dn_probes::Likelihood joint(probes);
    // The sum of what the probes would evaluate one by one, each with its own likelihood.
    std::size_t nodes_alone = 0;
    for (const auto& probe : probes)
        nodes_alone += dn_probes::Likelihood({probe}).ratio_nodes();
    std::printf("c/H evaluations per chi^2: %zu together, %zu for the probes one by one\n",
                joint.ratio_nodes(), nodes_alone);
    // Strictly fewer: nodes that several probes need are evaluated once in the shared pass.
    EXPECT_LT(joint.ratio_nodes(), nodes_alone);
    // H itself is wanted at the chronometers' redshifts and at z = 0, the one extra node. The
    // chronometers' H0 and the Gdot/G prediction share that node.
    EXPECT_EQ(joint.rate_nodes(), dn_probes::shipped_chronometers().z.size() + 1);

    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> exponent(-1.0, 1.0);
    const std::unique_ptr<dn_probes::Model> models[] = {
        dn_probes::flat_lcdm(), dn_probes::first_edition(), dn_probes::micro_tuned()};
    for (const auto& model : models) {
        // Draw 0 keeps the stored values; the other four move the parameters.
        for (int draw = 0; draw < 5; ++draw) {
            std::vector<double> values = model->stored_values();
            // Flat LCDM has just Om and H0, so more than two parameters marks an edition with beta
            // and gamma. For flat LCDM it is Om that moves, within 0.2 to 0.4: a draw of 0.5 gives
            // 0.35.
            if (draw > 0 && model->parameter_names().size() > 2) {
                values[dn_probes::parameter_index(*model, "beta")] = exponent(random);
                values[dn_probes::parameter_index(*model, "gamma")] = exponent(random);
            } else if (draw > 0) {
                values[0] = 0.3 + 0.1 * exponent(random);
            }
            // One result a probe, in the order in which the probes were given.
            const std::vector<dn_probes::ProbeChi2> together = joint.evaluate(*model, values);
            for (std::size_t p = 0; p < probes.size(); ++p) {
                const dn_probes::ProbeChi2 alone = probes[p]->evaluate(*model, values);
                const dn_probes::ProbeChi2 own =
                    dn_probes::Likelihood({probes[p]}).evaluate(*model, values)[0];
                // Equality and not a tolerance: sharing the pass may not change a single bit, or a
                // probe's chi^2 would depend on its company.
                EXPECT_EQ(alone.chi2, own.chi2);
                EXPECT_EQ(together[p].chi2, alone.chi2) << probes[p]->key() << " " << model->name();
            }
            // probes[0] has to be the supernova probe for this, built on the same data set as the
            // direct call.
            EXPECT_EQ(probes[0]->evaluate(*model, values).chi2,
                      dn_probes::chi2(*model, values, *dataset).chi2);
        }
    }
}

// The whitening: L^-1 v by forward substitution against Eigen's triangular
// solve, on the shipped covariances' factors (40 and 13 rows) and on a 1 x 1
// and an ill-conditioned 7 x 7 one; L x = v holds to rounding, and the two
// solutions agree to rounding times the factor's condition.
TEST(Whitening, ForwardSubstitutionSolvesTheFactor)
{
    std::vector<Eigen::MatrixXd> covariances{dn_probes::shipped_binned_dataset().covariance(),
                                             dn_probes::shipped_bao().covariance,
                                             Eigen::MatrixXd::Constant(1, 1, 4.0)};
    // A Hilbert matrix, entries 1 / (i + j + 1) from 1 down to 1/13. It is positive definite, so
    // the factorisation exists, but its condition number is near 5e8.
    Eigen::MatrixXd hilbert(7, 7);
    for (Eigen::Index i = 0; i < 7; ++i)
        for (Eigen::Index j = 0; j < 7; ++j)
            hilbert(i, j) = 1.0 / static_cast<double>(i + j + 1);
    covariances.push_back(hilbert);
    std::mt19937_64 random(38);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (const Eigen::MatrixXd& C : covariances) {
        // matrixL() is a view into the decomposition, a temporary here; assigning it to a MatrixXd
        // copies it out, with zeros above the diagonal.
        const Eigen::MatrixXd L = Eigen::LLT<Eigen::MatrixXd>(C).matrixL();
        Eigen::VectorXd v(C.rows());
        for (Eigen::Index i = 0; i < v.size(); ++i)
            v[i] = normal(random) + 20.0;
        const Eigen::VectorXd x = dn_probes::detail::forward_substituted(L, v);
        const Eigen::VectorXd eigen = L.triangularView<Eigen::Lower>().solve(v);
        // The size of the terms that are added up in L x. Rounding is proportional to these and
        // not to v, since large terms may cancel.
        const double scale = (L.cwiseAbs() * x.cwiseAbs()).maxCoeff();
        EXPECT_LT((L * x - v).cwiseAbs().maxCoeff(), 1e-14 * scale) << C.rows() << " rows";
        // For a triangular matrix this ratio is a lower bound of the condition number, had without
        // a further decomposition. It is 1 for the 1 x 1 case.
        const double condition =
            L.diagonal().cwiseAbs().maxCoeff() / L.diagonal().cwiseAbs().minCoeff();
        // Two solutions with small residuals may still differ by rounding times the condition, so
        // the limit grows with it; a fixed one would fail on the Hilbert matrix or be too loose
        // for the others.
        EXPECT_LT((x - eigen).cwiseAbs().maxCoeff(),
                  1e-15 * condition * eigen.cwiseAbs().maxCoeff())
            << C.rows() << " rows";
    }
}

// Blocks on threads: every index once, the same chi^2 as in one thread, and
// a block's exception in the caller.
TEST(Batches, BlocksOnThreadsCoverEveryRowOnce)
{
    // The counts include no rows at all, fewer rows than threads, and numbers that do not divide
    // evenly, such as 7 rows on 2 threads.
    for (std::size_t count : {0, 1, 2, 3, 7, 16, 33}) {
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
            // Threads write this without a lock, which is sound as long as the blocks do not
            // overlap. Elements of a vector<int> are separate objects; in a vector<bool>
            // neighbours would share a word.
            std::vector<int> seen(count, 0);
            dn_probes::run_in_blocks(count, threads, [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i)
                    ++seen[i];
            });
            // Counts the entries equal to 1: a row left out stays 0 and a row done twice becomes
            // 2, and either makes the count fall short.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(count))
                << count << " rows, " << threads << " threads";
        }
    }
    // An exception that leaves a thread's function ends the program, so run_in_blocks has to carry
    // it over to the caller. The throw is in a block that does not start at row 0, the first block
    // being finished normally.
    EXPECT_THROW(dn_probes::run_in_blocks(10, 2,
                                          [](std::size_t begin, std::size_t) {
                                              if (begin > 0)
                                                  throw std::runtime_error("second block");
                                          }),
                 std::runtime_error);

    const dn_probes::Likelihood likelihood(
        {std::make_shared<dn_probes::SupernovaProbe>(
             std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset())),
         std::make_shared<dn_probes::BaoProbe>(dn_probes::shipped_bao())});
    const auto model = dn_probes::first_edition();
    std::vector<std::vector<double>> points(24, model->stored_values());
    // beta runs from -1.0 to 1.3 in steps of 0.1, so each point has its own chi^2 and a row
    // written to the wrong place would show.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i][dn_probes::parameter_index(*model, "beta")] = -1.0 + 0.1 * static_cast<double>(i);
    std::vector<double> serial(points.size());
    // Sized in advance: the threads then write to separate elements and nothing is reallocated
    // under them. The likelihood and the model are shared by both threads.
    std::vector<double> threaded(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        serial[i] = likelihood.chi2(*model, points[i]);
    dn_probes::run_in_blocks(points.size(), 2, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            threaded[i] = likelihood.chi2(*model, points[i]);
    });
    // The vectors are compared element by element with ==, so the split into blocks may not alter
    // a result even in the last digit.
    EXPECT_EQ(serial, threaded);
}

namespace {

// One format rule for every reader: a covariance with its count or without
// it, whitespace or commas, a header row; each refusal names the format.
TEST(ProbeFiles, OneFormatRule)
{
    const std::string means = "0.5 13.5 DM_over_rs\n0.5 21.8 DH_over_rs\n";
    const std::string csv_means = "z,value,quantity\n0.5,13.5,DM_over_rs\n0.5,21.8,DH_over_rs\n";
    // finished() hands over the filled matrix, since the comma initialiser itself is not one.
    const Eigen::MatrixXd expected = (Eigen::MatrixXd(2, 2) << 0.03, -0.01, -0.01, 0.2).finished();
    // With two measurements four numbers are the bare matrix and five have the count in front. The
    // last text has all its values on one line: line breaks within the matrix carry no meaning.
    for (const char* cov : {"0.03 -0.01\n-0.01 0.2\n", "2\n0.03 -0.01\n-0.01 0.2\n",
                            "0.03,-0.01\n-0.01,0.2\n", "2\n0.03, -0.01, -0.01, 0.2\n"}) {
        for (const std::string& m : {means, csv_means}) {
            // The two files need different names, as both must exist when the reader opens them.
            const dn_probes::BaoData bao =
                dn_probes::read_bao(written("f_means.txt", m), written("f_cov.txt", cov));
            EXPECT_EQ(bao.covariance, expected) << cov;
            EXPECT_EQ(bao.value, (std::vector<double>{13.5, 21.8}));
            // The same two texts go through the general reader, which has to arrive at the same
            // matrix.
            const dn_probes::DataVector data =
                dn_probes::read_data_vector(written("f_means.txt", m), written("f_cov.txt", cov));
            EXPECT_EQ(data.covariance, expected) << cov;
        }
    }
    // The supernovae's covariance, with its count (as shipped) and without.
    const dn_probes::Table table = dn_probes::read_table(
        written("f_sn.csv", "zcmb,zhel,mb,dmb\n0.1,0.1,38,0.1\n0.2,0.2,39.5,0.1\n"));
    // The matrix comes back as written in the file: the table's dmb of 0.1 is not added to its
    // diagonal at this point.
    for (const char* cov : {"2\n0.01 0\n0 0.02\n", "0.01 0\n0 0.02\n", "0.01,0,0,0.02\n"})
        EXPECT_EQ(dn_probes::read_covariance(written("f_sn_cov.txt", cov), table),
                  (Eigen::MatrixXd(2, 2) << 0.01, 0, 0, 0.02).finished())
            << cov;
    EXPECT_EQ(dn_probes::read_chronometers(written("f_cc.csv", "z,H,sigma\n0.1,69,19.6\n")).H,
              std::vector<double>{69.0});
    EXPECT_EQ(
        dn_probes::read_gdot(written("f_gdot.csv", "Gdot_over_G,7.1e-14,7.6e-14,per_year\n")).value,
        7.1e-14);

    // Each refusal names what it expected.
    const auto refusal = [](const auto& read) {
        try {
            read();
        } catch (const dn_probes::InputError& error) {
            // The message is copied into a string, for the exception ends with the handler.
            return std::string(error.what());
        }
        // A read that succeeds gives a text that contains none of the expected formats, so the
        // loop at the end reports it like a wrong message.
        return std::string("accepted");
    };
    const std::string covariance_format =
        "(the N x N values row by row, whitespace- or comma-separated, the count N before them "
        "or not)";
    // The entries are evaluated in order, each writing its file and reading it before the next one
    // starts, so file names may be used again. Where the covariance path is "-", the error
    // expected is about the means, which must therefore be read first. The text "2", "1 0 0" holds
    // four numbers, as many as a bare 2 x 2 matrix, and still has to be refused.
    const std::pair<std::string, std::string> refusals[] = {
        {refusal([&] { dn_probes::read_chronometers(written("f_cc.csv", "z,H\n0.1,69\n")); }),
         "(expected rows 'z H sigma [source]', whitespace- or comma-separated, a header row or "
         "not)"},
        {refusal([&] { dn_probes::read_bao(written("f_means.txt", "0.5 x DM_over_rs\n"), "-"); }),
         "(expected rows 'z value quantity', whitespace- or comma-separated, a header row or "
         "not)"},
        {refusal([&] {
             // A header row is accepted at the top only; the same kind of line after a data row is
             // an error.
             dn_probes::read_data_vector(written("f_means.txt", "0.5 1 DM_over_rs\nz\n"), "-");
         }),
         "(expected rows 'z value quantity'"},
        {refusal([&] { dn_probes::read_gdot(written("f_gdot.txt", "Gdot_over_G 1 1\n")); }),
         "(expected one row 'Gdot_over_G value sigma per_year [source]'"},
        {refusal([&] {
             // Good means with three covariance values where four are needed.
             dn_probes::read_bao(written("f_means.txt", means),
                                 written("f_cov.txt", "0.5 0.1 0.1\n"));
         }),
         covariance_format},
        {refusal([&] { dn_probes::read_covariance(written("f_sn_cov.txt", "2\n1 0 0\n"), table); }),
         covariance_format},
        {refusal([&] { dn_probes::read_covariance(written("f_sn_cov.txt", "")); }),
         "empty, expected the N x N values"},
    };
    // Only the part that states the format is looked for; what stands before it in the message is
    // left to the other tests.
    for (const auto& [message, format] : refusals)
        EXPECT_NE(message.find(format), std::string::npos) << message;
}

}  // namespace
