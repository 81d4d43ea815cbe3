// The Gdot/G probe: today's rate of change of Newton's constant, measured
// by lunar laser ranging, against the model's prediction
//
//   Gdot/G = -H(0) (d ln G/dz)(0), H(0) the model's own;
//   no nuisance: w = (prediction - value) / sigma.
//
// Format: one line "Gdot_over_G value sigma per_year [source]", or
// "VALUE,SIGMA" on the command line, both per year.
#pragma once

#include "dn_probes/probe.hpp"

#include <string>
#include <vector>

namespace dn_probes {

struct GdotMeasurement {
    std::string source;    // the file as given, or "--gdot"
    double value = 0.0;    // per year
    double sigma = 0.0;    // per year, > 0
    bool shipped = false;  // the shipped file (named so by the outputs)
    // A shipped measurement: its file's name and who measured it when.
    const char* file = "";
    const char* citation = "";
};

// Throws InputError ("FILE:LINE: reason") for a file that cannot be read, a
// line not of the format, a number that is not finite or out of range, a
// sigma that is not > 0.
GdotMeasurement read_gdot(const std::string& path);
// "VALUE,SIGMA", per year.
GdotMeasurement parse_gdot(const std::string& text);
// The one check of a measured Gdot/G, for every front end: throws InputError
// "AT" + reason unless value is finite, sigma a normal number > 0 and both
// lie within +-1 per year; value_name and sigma_name are the front end's
// words for them ("VALUE" and "SIGMA" on the command line).
void check_gdot(const GdotMeasurement& m, const std::string& at, const char* value_name,
                const char* sigma_name);

// share/dn-suite/data/local_gravity beside the shipped supernovae.
// The shipped measurements by name: "llr2021" (the default, Biskupek,
// Mueller and Torre 2021) and "llr2018" (Hofmann and Mueller 2018); throws
// InputError for another name.
GdotMeasurement shipped_gdot(const std::string& name = "llr2021");
// The same from the given folder of the shipped local_gravity files.
GdotMeasurement shipped_gdot_in(const std::string& folder, const std::string& name = "llr2021");
bool is_shipped_gdot(const std::string& name);

class GdotProbe final : public Probe {
public:
    explicit GdotProbe(GdotMeasurement data) : data_(std::move(data)) {}
    const char* key() const override { return "gdot"; }
    const char* title() const override { return "Gdot/G"; }
    const char* measurement() const override
    {
        return data_.shipped ? data_.citation : "a Gdot/G of the user's";
    }
    Nuisance nuisance() const override { return {}; }
    std::size_t size() const override { return 1; }
    const std::string& source() const override { return data_.source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const GdotMeasurement& data() const { return data_; }
    // -H(0) (d ln G/dz)(0), per year; the second with H(0) given.
    static double prediction(const Model& model, const std::vector<double>& values);
    static double prediction(const Model& model, const std::vector<double>& values, double H0);

    std::string data_line() const override;
    std::string heading() const override;
    std::string alone_text(const Confrontation& result, std::size_t p) const override;
    std::string verdict_line(const ComparedModel& stored,
                             const std::vector<ComparedModel>& rows) const override;
    void add_json(Json& entry) const override;
    void add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                    std::vector<figure::Panel>& panels) const override;

private:
    GdotMeasurement data_;
};

// --gdot VALUE,SIGMA or --gdot-file FILE.
const ProbeKind& gdot_kind();

}  // namespace dn_probes
