// The data-vector probe: the shipped BAO, chronometer and Gdot/G data read
// through it give the built-in probes' chi^2 to the bit, at the five rows
// of each comparison; shared nuisances; its refusals.
#include "dn_probes/comparison.hpp"
#include "dn_probes/probes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dn_probes::DataQuantity;
using dn_probes::DataVector;

std::string written(const std::string& name, const std::string& text)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// "z value quantity" rows and a diagonal covariance, as --data reads them.
std::pair<std::string, std::string> files_of(const std::string& name, const DataVector& data)
{
    std::string means = "# z value quantity\n";
    std::string cov;
    for (std::size_t i = 0; i < data.z.size(); ++i) {
        means += exact(data.z[i]) + " " + exact(data.value[i]) + " " +
                 dn_probes::data_quantity_name(data.quantity[i]) + "\n";
        for (std::size_t j = 0; j < data.z.size(); ++j)
            cov +=
                exact(data.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j))) +
                (j + 1 == data.z.size() ? "\n" : " ");
    }
    return {written(name + "_mean.txt", means), written(name + "_cov.txt", cov)};
}

DataVector diagonal(const std::vector<double>& z, const std::vector<double>& value,
                    const std::vector<double>& sigma, DataQuantity quantity)
{
    DataVector data;
    data.z = z;
    data.value = value;
    data.quantity.assign(z.size(), quantity);
    data.covariance = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(z.size()),
                                            static_cast<Eigen::Index>(z.size()));
    for (std::size_t i = 0; i < z.size(); ++i)
        data.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i)) =
            sigma[i] * sigma[i];
    return data;
}

// The built-in probe and the same data as a data vector, from arrays and
// from files: chi^2, nuisance and |w|^2 bit for bit at the five rows of the
// built-in probe's comparison.
void expect_same_bits(const std::shared_ptr<const dn_probes::Probe>& built_in,
                      const DataVector& arrays, const std::string& name)
{
    const auto [means, cov] = files_of(name, arrays);
    const dn_probes::DataVectorProbe from_arrays(arrays);
    const dn_probes::DataVectorProbe from_files(dn_probes::read_data_vector(means, cov));
    const std::vector<dn_probes::ComparedModel> rows = dn_probes::compare_models(
        dn_probes::Likelihood({built_in}), std::vector<std::string>{}, true);
    ASSERT_EQ(rows.size(), 5u);
    for (const dn_probes::ComparedModel& row : rows) {
        std::vector<double> w_built(built_in->size());
        const dn_probes::ProbeChi2 expected =
            built_in->evaluate(*row.model, row.fit.values, w_built.data());
        for (const dn_probes::DataVectorProbe* probe : {&from_arrays, &from_files}) {
            std::vector<double> w(probe->size());
            const dn_probes::ProbeChi2 got = probe->evaluate(*row.model, row.fit.values, w.data());
            EXPECT_EQ(got.chi2, expected.chi2) << name << ", " << row.label;
            if (built_in->has_nuisance()) {
                EXPECT_EQ(got.nuisance, expected.nuisance) << name << ", " << row.label;
            }
            for (std::size_t i = 0; i < w.size(); ++i)
                EXPECT_EQ(std::fabs(w[i]), std::fabs(w_built[i])) << name << " row " << i;
        }
    }
}

TEST(DataVector, ShippedProbesGiveTheBuiltInChi2ToTheBit)
{
    const dn_probes::BaoData bao = dn_probes::shipped_bao();
    DataVector bao_vector;
    bao_vector.z = bao.z;
    bao_vector.value = bao.value;
    for (const dn_probes::BaoQuantity q : bao.quantity)
        bao_vector.quantity.push_back(
            *dn_probes::data_quantity_named(dn_probes::bao_quantity_name(q)));
    bao_vector.covariance = bao.covariance;
    expect_same_bits(std::make_shared<dn_probes::BaoProbe>(bao), bao_vector, "bao");
    // The shipped BAO files are already in the data vector's format.
    const dn_probes::DataVectorProbe shipped_files(
        dn_probes::read_data_vector(bao.source, bao.cov_source));
    EXPECT_EQ(shipped_files.data().value, bao.value);

    const dn_probes::ChronometerData cc = dn_probes::shipped_chronometers();
    expect_same_bits(std::make_shared<dn_probes::ChronometerProbe>(cc),
                     diagonal(cc.z, cc.H, cc.sigma, DataQuantity::H), "cc");

    const dn_probes::GdotMeasurement gdot = dn_probes::shipped_gdot();
    expect_same_bits(std::make_shared<dn_probes::GdotProbe>(gdot),
                     diagonal({0.0}, {gdot.value}, {gdot.sigma}, DataQuantity::Gdot_over_G),
                     "gdot");
}

// A covariance whose mirror entries differ in their last digits, as a
// computed one printed to 16 digits does, is held as written: row i,
// column j is the file's row i, column j (the lower triangle is what the
// whitening factors).
TEST(DataVector, CovarianceHeldAsWritten)
{
    const std::string means =
        written("asym_mean.txt", "# z value quantity\n0.5 13.0 DM_over_rs\n1.0 20.0 DM_over_rs\n");
    for (const char* count : {"", "2\n"}) {
        const std::string cov =
            written("asym_cov.txt", std::string(count) + "0.04 1.0000000000000002e-3\n1e-3 0.09\n");
        const DataVector data = dn_probes::read_data_vector(means, cov);
        EXPECT_EQ(data.covariance(0, 1), 1.0000000000000002e-3) << "count '" << count << "'";
        EXPECT_EQ(data.covariance(1, 0), 1e-3) << "count '" << count << "'";
    }
}

TEST(DataVector, RowsThatShareANuisanceShareIt)
{
    const dn_probes::BaoData bao = dn_probes::shipped_bao();
    const DataVector desi = dn_probes::read_data_vector(bao.source, bao.cov_source);
    // A CMB distance at z = 1090 joins the BAO under their one 1/r_d.
    const DataVector cmb = diagonal({1090.0}, {94.4}, {0.3}, DataQuantity::DM_over_rs);
    const dn_probes::DataVectorProbe both(dn_probes::joined({desi, cmb}));
    EXPECT_EQ(both.nuisance_count(), 1u);
    EXPECT_EQ(
        dn_probes::Likelihood({std::make_shared<dn_probes::DataVectorProbe>(both)}).nuisances(),
        1u);
    const auto model = dn_probes::flat_lcdm();
    const std::vector<double> values = model->stored_values();
    const double shared = both.evaluate(*model, values).chi2;
    const double apart = dn_probes::DataVectorProbe(desi).evaluate(*model, values).chi2 +
                         dn_probes::DataVectorProbe(cmb).evaluate(*model, values).chi2;
    EXPECT_GT(shared, apart);  // one r_d for both fits worse than one each

    // Different nuisances in one vector, the blocks independent: the
    // chi^2 is the sum of the blocks' (each profiled on its own).
    const dn_probes::ChronometerData cc = dn_probes::shipped_chronometers();
    const DataVector rates = diagonal(cc.z, cc.H, cc.sigma, DataQuantity::H);
    const DataVector moduli =
        diagonal({0.1, 0.5, 1.0}, {38.3, 42.3, 44.1}, {0.1, 0.1, 0.2}, DataQuantity::mu);
    const dn_probes::DataVectorProbe three(dn_probes::joined({desi, rates, moduli}));
    EXPECT_EQ(three.nuisance_count(), 3u);
    for (const auto& m : {dn_probes::flat_lcdm(), dn_probes::micro_tuned()}) {
        const std::vector<double> v = m->stored_values();
        double sum = 0.0;
        for (const DataVector& part : {desi, rates, moduli})
            sum += dn_probes::DataVectorProbe(part).evaluate(*m, v).chi2;
        EXPECT_NEAR(three.evaluate(*m, v).chi2, sum, 1e-9 * sum) << m->name();
    }
}

TEST(DataVector, RefusalsNameTheirReason)
{
    const std::pair<std::string, const char*> file_cases[] = {
        {"0.5 13.5 DA_over_rs\n",
         "unknown quantity 'DA_over_rs' (expected DM_over_rs, "
         "DH_over_rs, DV_over_rs, mu, H, H_abs or Gdot_over_G)"},
        {"0.5 1e-13 Gdot_over_G\n", "Gdot_over_G is today's: z must be 0, not 0.5"},
        {"0 13.5 DM_over_rs\n", "z must lie in (0, 1100], not 0"},
        {"0.5 13.5\n", "too few columns (2), expected z value quantity"},
    };
    for (const auto& [means, reason] : file_cases) {
        try {
            dn_probes::read_data_vector(written("dv_mean.txt", means),
                                        written("dv_cov.txt", "1\n"));
            ADD_FAILURE() << means << ": accepted";
        } catch (const dn_probes::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    DataVector short_values = diagonal({0.5, 1.0}, {13.5, 20.0}, {1.0, 1.0}, DataQuantity::H);
    short_values.value.pop_back();
    DataVector wrong_size = diagonal({0.5}, {13.5}, {1.0}, DataQuantity::H);
    wrong_size.covariance = Eigen::MatrixXd::Identity(2, 2);
    const std::pair<DataVector, const char*> array_cases[] = {
        {short_values, "must be of one length"},
        {wrong_size, "the covariance must be 1 x 1"},
        {diagonal({0.5}, {NAN}, {1.0}, DataQuantity::H), "the value is not finite"},
        {diagonal({0.5}, {1.0}, {0.0}, DataQuantity::H), "not positive definite"},
    };
    for (const auto& [data, reason] : array_cases) {
        try {
            dn_probes::DataVectorProbe probe(data);
            ADD_FAILURE() << reason << ": accepted";
        } catch (const dn_probes::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
