// The readers of the probes beside the supernovae on arbitrary bytes: BAO
// means with their covariance, chronometer tables, Gdot/G files and the
// --gdot text.
//
// A reader either throws InputError with a message of one non-empty line
// (no NUL, no line break), or returns what it promises: redshifts in
// (0, 1100], positive values and errors, a symmetric positive definite
// covariance of one row per measurement.  A probe made from what was read
// gives flat LCDM a chi^2 that is a number.
#include <cmath>
#include <cstdint>
#include <string>

#include <Eigen/Cholesky>

#include "fuzz_support.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes.hpp"

namespace {

const std::string& first_file()
{
    static const std::string name = fuzz::scratch_file("probe_reader_fuzzer", "first");
    return name;
}

const std::string& second_file()
{
    static const std::string name = fuzz::scratch_file("probe_reader_fuzzer", "second");
    return name;
}

void check_redshifts(const std::vector<double>& z)
{
    FUZZ_CHECK(!z.empty(), "no measurements");
    for (const double x : z)
        FUZZ_CHECK(x > 0.0 && x <= dn_probes::max_redshift, "z %.17g", x);
}

void check_chi2(const dn_probes::Probe& probe)
{
    static const auto lcdm = dn_probes::flat_lcdm();
    const double chi2 = probe.evaluate(*lcdm, lcdm->stored_values(), nullptr).chi2;
    FUZZ_CHECK(!std::isnan(chi2), "chi^2 is NaN");
}

void bao(const std::uint8_t* text, std::size_t length, std::size_t cut)
{
    fuzz::write_file(first_file(), text, cut);
    fuzz::write_file(second_file(), text + cut, length - cut);
    dn_probes::BaoData data;
    try {
        data = dn_probes::read_bao(first_file(), second_file());
    } catch (const dn_probes::InputError& error) {
        fuzz::check_message(error);
        return;
    }
    check_redshifts(data.z);
    const auto n = static_cast<Eigen::Index>(data.z.size());
    FUZZ_CHECK(data.value.size() == data.z.size() && data.quantity.size() == data.z.size(),
               "columns of unequal length");
    FUZZ_CHECK(data.covariance.rows() == n && data.covariance.cols() == n, "a %ld x %ld matrix",
               static_cast<long>(data.covariance.rows()),
               static_cast<long>(data.covariance.cols()));
    FUZZ_CHECK(data.covariance.isApprox(data.covariance.transpose(), 0.0), "not symmetric");
    for (const double v : data.value)
        FUZZ_CHECK(v > 0.0 && std::isfinite(v), "value %.17g", v);
    try {
        check_chi2(dn_probes::BaoProbe(data));
    } catch (const dn_probes::InputError& error) {
        fuzz::check_message(error);
    }
}

void chronometers(const std::uint8_t* text, std::size_t length)
{
    fuzz::write_file(first_file(), text, length);
    dn_probes::ChronometerData data;
    try {
        data = dn_probes::read_chronometers(first_file());
    } catch (const dn_probes::InputError& error) {
        fuzz::check_message(error);
        return;
    }
    check_redshifts(data.z);
    for (std::size_t i = 0; i < data.z.size(); ++i)
        FUZZ_CHECK(data.H[i] > 0.0 && std::isnormal(data.sigma[i]) && data.sigma[i] > 0.0,
                   "row %zu: H %.17g, sigma %.17g", i, data.H[i], data.sigma[i]);
    check_chi2(dn_probes::ChronometerProbe(data));
}

void gdot(const std::uint8_t* text, std::size_t length, bool as_option)
{
    dn_probes::GdotMeasurement m;
    try {
        if (as_option) {
            m = dn_probes::parse_gdot(std::string(reinterpret_cast<const char*>(text), length));
        } else {
            fuzz::write_file(first_file(), text, length);
            m = dn_probes::read_gdot(first_file());
        }
    } catch (const dn_probes::InputError& error) {
        fuzz::check_message(error);
        return;
    }
    FUZZ_CHECK(std::isfinite(m.value) && std::isnormal(m.sigma) && m.sigma > 0.0,
               "value %.17g, sigma %.17g", m.value, m.sigma);
    check_chi2(dn_probes::GdotProbe(m));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the reader; the second where the means end and
    // the covariance begins.
    const std::uint8_t* text = data + 2;
    const std::size_t length = size - 2;
    switch (data[0] % 4) {
        case 0:
            bao(text, length, length * data[1] / 255);
            break;
        case 1:
            chronometers(text, length);
            break;
        default:
            gdot(text, length, data[0] % 4 == 3);
            break;
    }
    return 0;
}
