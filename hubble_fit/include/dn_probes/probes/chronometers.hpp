// The cosmic-chronometer probe: expansion rates H(z) from the differential
// ages of passive galaxies, the scale of the model's H free (profiled out
// in closed form) and reported as H0 = scale x H(0):
//
//   H = a H_model(z): u = H/sigma, t = H_model/sigma
//
// Format: one measurement a line, "z H sigma [source]", H and sigma in
// km/s/Mpc, whitespace- or comma-separated ('#' lines, blank lines and a
// header row skipped).
#pragma once

#include "dn_probes/probe.hpp"

#include <string>
#include <vector>

namespace dn_probes {

struct ChronometerData {
    std::string source;
    std::vector<double> z;      // > 0
    std::vector<double> H;      // km/s/Mpc
    std::vector<double> sigma;  // > 0
    bool shipped = false;       // the shipped file (named so by the outputs)
};

// Throws InputError ("FILE:LINE: reason") for a file that cannot be read, a
// field that is not a finite number, a redshift outside the domain of the
// distances, an error that is not > 0, and for no rows.
ChronometerData read_chronometers(const std::string& path);

// share/dn-suite/data/cosmic_chronometers beside the shipped supernovae.
ChronometerData shipped_chronometers();

class ChronometerProbe final : public Probe {
public:
    static constexpr const char* shipped_file = "cc_hz.txt";

    explicit ChronometerProbe(ChronometerData data) : data_(std::move(data)) {}
    const char* key() const override { return "cc"; }
    const char* title() const override { return "cosmic chronometers"; }
    const char* measurement() const override
    {
        return "cosmic-chronometer H(z), the compilation of Moresco et al. 2016";
    }
    Nuisance nuisance() const override { return {"H0", "km/s/Mpc", "H0", "%9.2f"}; }
    std::size_t size() const override { return data_.z.size(); }
    const std::string& source() const override { return data_.source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const ChronometerData& data() const { return data_; }

    std::string data_line() const override;
    std::string heading() const override;
    void add_json(Json& entry) const override;
    void add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                    std::vector<figure::Panel>& panels) const override;

private:
    ChronometerData data_;
};

// --cc FILE.
const ProbeKind& chronometer_kind();

}  // namespace dn_probes
