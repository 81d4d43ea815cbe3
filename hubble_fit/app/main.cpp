// hubble_fit: flat LambdaCDM and both editions of the dn_model cosmology
// confronted with supernova distances, BAO distances, cosmic-chronometer
// expansion rates and today's rate of change of G, each probe's nuisance
// profiled out, compared by chi^2, AIC and BIC.  The fitting itself is the
// dn_probes library; this file reads the command line and writes the outputs.
#include "options.hpp"
#include "outputs.hpp"

#include "dn_probes/comparison.hpp"
#include "dn_probes/row_selection.hpp"

#include "dn_probes/acoustic_scale.hpp"
#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/load.hpp"
#include "dn_probes/shipped_probes.hpp"

#include <algorithm>

#include "dn_common/checked_writer.hpp"
#include "dn_common/command_line.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {

// --help: one entry per printed line, before the options the table lists.
constexpr const char* help_text[] = {
    "Usage: hubble_fit [OPTION]... [DATA [COVARIANCE]]",
    "       hubble_fit --help | --version",
    "Confront flat LambdaCDM and both editions of the D_n cosmology (each at its",
    "stored record and refitted) with supernova distances (M marginalised), BAO",
    "distances (r_d free), cosmic-chronometer H(z) (the scale of H free) and the",
    "lunar-laser-ranging bound on Gdot/G: each probe alone and all together,",
    "compared by chi^2, AIC and BIC.  With no files it runs every shipped probe:",
    "the Pantheon compilation in 40 bins with its systematic covariance, DESI DR2",
    "BAO with the CMB acoustic scale (Planck 2018), 30 cosmic-chronometer H(z) and",
    "Gdot/G = (-5.0 +- 9.6)e-15 per year (2021), once more with Union3 in Pantheon's",
    "place, and sets atomic clocks, a quasar absorber and nucleosynthesis beside",
    "them, each with the assumption it needs.",
    "",
};

// --help after the options the table lists.
constexpr const char* help_tail[] = {
    "--help, -h and --version count only as the first argument.  Every option",
    "but --where may be given once.",
    "",
    "M and H0 cannot be told apart: M is reported for H0 = 70 km/s/Mpc.",
    "FILEs are written through temporary files beside them; they replace the",
    "old files only after every output was written.",
    "",
    "Exit status:",
    "  0  every output was written",
    "  1  bad input (a file, a row, a field, an option), a free set the data",
    "     cannot determine, a fit that does not converge, or an output that",
    "     could not be written (one line on standard error)",
    "  2  an internal error (one line on standard error)",
};

constexpr dn::cli::Program program = dn::cli::program(
    "hubble_fit", help_text, hubble_fit::option_table, dn::cli::UnknownOption::refuse, help_tail);

// The shipped files' names as the outputs give them, so that the output does
// not depend on where the program is installed.
constexpr const char* shipped_sn =
    "the shipped lcparam_DS17f.txt (Pantheon, Scolnic et al. 2018, 40 bins)";
constexpr const char* shipped_sn_covariance = "the shipped sys_DS17f.txt";

struct Run {
    dn_probes::Likelihood likelihood;
    hubble_fit::DataNames names;
};

std::shared_ptr<const dn_probes::Probe> supernova_probe(const hubble_fit::Options& options,
                                                        hubble_fit::DataNames& names)
{
    if (options.data.empty()) {
        names.table = shipped_sn;
        names.covariance = shipped_sn_covariance;
        return std::make_shared<dn_probes::SupernovaProbe>(
            std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset()));
    }
    names.table = options.data;
    names.covariance = options.covariance;
    names.covariance_total = options.covariance_total;
    names.mu_column = options.column_map.mu;
    names.z_column = options.column_map.z;
    auto data = std::make_shared<const dn_probes::Dataset>(
        dn_probes::load({options.data, options.covariance,
                         options.covariance_total ? dn_probes::CovarianceKind::total
                                                  : dn_probes::CovarianceKind::added_to_errors,
                         options.column_map, options.selection}));
    names.selection = dn_probes::selection_text(options.selection, data->table());
    return std::make_shared<dn_probes::SupernovaProbe>(std::move(data));
}

std::shared_ptr<const dn_probes::Probe> probe_of(const std::string& key,
                                                 const hubble_fit::Options& options,
                                                 hubble_fit::DataNames& names)
{
    if (key == "sn")
        return supernova_probe(options, names);
    if (key == "union3")
        return dn_probes::shipped_probe("union3");
    if (key == "bao") {
        names.bao_shipped = options.bao_means.empty();
        dn_probes::BaoData data =
            names.bao_shipped ? dn_probes::shipped_bao()
                              : dn_probes::read_bao(options.bao_means, options.bao_covariance);
        const auto& keys = options.probes;
        if (std::find(keys.begin(), keys.end(), "cmb") != keys.end())
            data = dn_probes::with_acoustic_scale(std::move(data),
                                                  dn_probes::shipped_acoustic_scale());
        return std::make_shared<dn_probes::BaoProbe>(std::move(data));
    }
    if (key == "cc") {
        names.cc_shipped = options.cc.empty();
        return std::make_shared<dn_probes::ChronometerProbe>(
            names.cc_shipped ? dn_probes::shipped_chronometers()
                             : dn_probes::read_chronometers(options.cc));
    }
    names.gdot_shipped = (options.gdot.empty() || dn_probes::is_shipped_gdot(options.gdot)) &&
                         options.gdot_file.empty();
    return std::make_shared<dn_probes::GdotProbe>(
        names.gdot_shipped
            ? dn_probes::shipped_gdot(options.gdot.empty() ? "llr2021" : options.gdot)
        : !options.gdot_file.empty() ? dn_probes::read_gdot(options.gdot_file)
                                     : dn_probes::parse_gdot(options.gdot));
}

int run(const hubble_fit::Options& options, dn::CheckedWriter& out)
{
    Run run;
    std::vector<std::shared_ptr<const dn_probes::Probe>> probes;
    for (const std::string& key : options.probes)
        if (key != "cmb")  // a row of the BAO's
            probes.push_back(probe_of(key, options, run.names));
    // With the shipped Pantheon bins among several probes, the joint fit
    // once more with Union3 in their place.
    std::vector<std::shared_ptr<const dn_probes::Probe>> alternative = probes;
    const bool with_union3 =
        options.probes.size() > 1 && options.probes[0] == "sn" && options.data.empty();
    if (with_union3)
        alternative[0] = dn_probes::shipped_probe("union3");
    run.likelihood = dn_probes::Likelihood(std::move(probes));
    const dn_probes::Likelihood other(std::move(alternative));
    dn_probes::Confrontation result =
        dn_probes::confront(run.likelihood, options.free_sets, with_union3 ? &other : nullptr);
    if (!options.assumed.empty())
        for (const dn_probes::AssumedProbe& probe : dn_probes::shipped_assumed_probes())
            if (std::find(options.assumed.begin(), options.assumed.end(), probe.key) !=
                options.assumed.end())
                result.assumed.push_back(probe);
    // Every output is made before the first is written, so that a failure
    // leaves nothing half-done.
    const std::string json =
        options.json.empty() ? std::string() : hubble_fit::json_text(run.names, result);
    const std::string svg = options.plot.empty()
                                ? std::string()
                                : figure::to_svg(hubble_fit::figure_of(run.names, result));
    std::vector<dn::cli::FileOutput> files;
    if (!options.json.empty() && options.json != "-")
        files.push_back({options.json, &json});
    if (!options.plot.empty())
        files.push_back({options.plot, &svg});
    if (dn::cli::write_files(program, files) != 0)
        return 1;
    const std::string text =
        options.json == "-" ? json : hubble_fit::report_text(run.names, result);
    out.write(text.data(), text.size());
    return out.finish(program.name);
}

}  // namespace

int main(int argc, char** argv)
{
    dn::CheckedWriter out(stdout);
    return dn::cli::run_main(program, argc, argv, out, [&] {
        try {
            return run(hubble_fit::read_options(program, argc, argv), out);
        } catch (const dn_probes::InputError& error) {
            return dn::cli::fail(program, error.what());
        }
    });
}
