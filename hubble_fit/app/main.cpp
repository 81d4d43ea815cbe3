// hubble_fit: flat LambdaCDM and both editions of the dn_model cosmology
// confronted with supernova distances, BAO distances, cosmic-chronometer
// expansion rates and today's rate of change of G, each probe's nuisance
// profiled out, compared by chi^2, AIC and BIC.  The fitting itself is the
// dn_probes library; this file reads the command line and writes the outputs.
#include "options.hpp"
#include "outputs.hpp"

#include "dn_probes/comparison.hpp"
#include "dn_probes/row_selection.hpp"

#include "dn_probes/probes.hpp"
#include "dn_probes/row_chunks.hpp"

#include "dn_common/checked_writer.hpp"
#include "dn_common/command_line.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

const dn::cli::Program& program()
{
    static const std::vector<dn::cli::Option>& rows = hubble_fit::option_table();
    static const dn::cli::Program declared{
        "hubble_fit", help_text,           std::size(help_text),
        rows.data(),  rows.size(),         dn::cli::UnknownOption::refuse,
        help_tail,    std::size(help_tail)};
    return declared;
}

const dn_probes::ProbeKind& kind_of(const std::string& key)
{
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        if (key == kind->key)
            return *kind;
    throw std::logic_error("no kind of probe '" + key + "'");
}

// What an option's value is called in a refusal: its operand's noun
// ("the supernova table") where it has one.
std::string input_role(const std::string& option)
{
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOperand& operand : kind->operands)
            if (option == operand.option)
                return std::string("the ") + operand.noun;
    return "the " + option + " file";
}

// An output that is an input, or two outputs that are one file, by identity.
// Every value of a probe's options is taken as a file it may read: a value
// that names no file clashes with nothing.
void refuse_clashing_outputs(const hubble_fit::Options& o)
{
    std::vector<dn::cli::NamedFile> inputs;
    for (const auto& [option, values] : o.given)
        for (const std::string& value : values)
            if (!value.empty())
                inputs.push_back({input_role(option), value});
    std::vector<dn::cli::NamedFile> outputs;
    if (!o.json.empty() && o.json != "-")
        outputs.push_back({"--json", o.json});
    if (!o.plot.empty())
        outputs.push_back({"--plot", o.plot});
    if (const std::string clash = dn::cli::output_clash(inputs, outputs); !clash.empty())
        throw dn::cli::UsageError(clash);
}

int run(const hubble_fit::Options& options, dn::CheckedWriter& out)
{
    refuse_clashing_outputs(options);
    dn_probes::set_row_threads(options.threads);
    std::vector<std::shared_ptr<const dn_probes::Probe>> probes;
    for (const std::string& key : options.probes)
        if (kind_of(key).joins == nullptr)
            probes.push_back(kind_of(key).make(options.given));
    // A kind that joins another's probe makes it anew with itself.
    for (const std::string& key : options.probes)
        if (const dn_probes::ProbeKind& kind = kind_of(key); kind.joins != nullptr)
            for (auto& probe : probes)
                if (std::string(probe->key()) == kind.joins)
                    probe = kind.join(probe);
    // With the shipped Pantheon bins among several probes, the joint fit
    // once more with Union3 in their place.
    const bool with_union3 =
        probes.size() > 1 && options.probes.front() == "sn" && options.given.count("--sn") == 0;
    std::vector<std::shared_ptr<const dn_probes::Probe>> alternative = probes;
    if (with_union3)
        alternative.front() = dn_probes::union3_kind().make({});
    const dn_probes::Likelihood other(std::move(alternative));
    dn_probes::Confrontation result =
        dn_probes::confront(dn_probes::Likelihood(std::move(probes)), options.free_sets,
                            with_union3 ? &other : nullptr);
    if (!options.assumed.empty())
        for (const dn_probes::AssumedProbe& probe : dn_probes::shipped_assumed_probes())
            if (std::find(options.assumed.begin(), options.assumed.end(), probe.key) !=
                options.assumed.end())
                result.assumed.push_back(probe);
    // Every output is made before the first is written, so that a failure
    // leaves nothing half-done.
    const std::string json = options.json.empty() ? std::string() : hubble_fit::json_text(result);
    const std::string svg =
        options.plot.empty() ? std::string() : figure::to_svg(hubble_fit::figure_of(result));
    std::vector<dn::cli::FileOutput> files;
    if (!options.json.empty() && options.json != "-")
        files.push_back({options.json, &json});
    if (!options.plot.empty())
        files.push_back({options.plot, &svg});
    if (dn::cli::write_files(program(), files) != 0)
        return 1;
    const std::string text = options.json == "-" ? json : hubble_fit::report_text(result);
    out.write(text.data(), text.size());
    return out.finish(program().name);
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // A fit of a large table makes and frees vectors of its rows, 8 to 24 MB,
    // at every step: kept in the heap for the next one instead of being
    // mapped and unmapped each time (some 0.1 s of page faults for a
    // million rows).
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
    dn::CheckedWriter out(stdout);
    return dn::cli::run_main(program(), argc, argv, out, [&] {
        try {
            return run(hubble_fit::read_options(program(), argc, argv), out);
        } catch (const dn_probes::InputError& error) {
            return dn::cli::fail(program(), error.what());
        }
    });
}
