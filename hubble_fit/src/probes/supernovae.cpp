/*
 * Compares supernova magnitudes or distance moduli with a model's, removing one constant offset in
 * closed form, and reports the result as text, JSON and a figure. supernova_kind() publishes the
 * options together with check() and make(); make() loads the table and builds a probe around a
 * shared, constant Dataset and the names used in the outputs. demands() says at which redshifts a
 * model is needed, and evaluate_with() turns the values found there into chi^2 and the best
 * offset. The text and figure methods work from finished fits and do not fit again.
 */
#include "dn_probes/probes/supernovae.hpp"

#include "dn_probes/distance.hpp"
#include "dn_probes/load.hpp"
#include "dn_probes/probe_outputs.hpp"
#include "dn_probes/row_chunks.hpp"
#include "dn_probes/row_selection.hpp"

#include "../text_fields.hpp"

#include <array>
#include <cctype>
#include <cmath>

namespace dn_probes {

// Looks at the first two letters only, in either case: "mb" and "m" are magnitudes, "MU" and
// "mu_x" distance moduli, "dist" or an empty name unknown. The "mu" test has to come first, since
// the "m" test would also match it.
MuColumn mu_column_kind(const std::string& name)
{
    const auto lower = [&](std::size_t i) {
        // Past the end of the name this gives '\0', which matches neither letter, so names of zero
        // or one character need no test of their own.
        return i < name.size()
                   ? static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])))
                   : '\0';
    };
    if (lower(0) == 'm' && lower(1) == 'u')
        return MuColumn::distance_modulus;
    if (lower(0) == 'm')
        return MuColumn::magnitude;
    return MuColumn::unknown;
}

// Describes the data by what the Dataset itself records. The pointer must not be null, as it is
// dereferenced at once; names not set here keep their defaults.
SupernovaProbe::SupernovaProbe(std::shared_ptr<const Dataset> data) : data_(std::move(data))
{
    names_.table = data_->table().source;
    names_.covariance = data_->covariance_source();
    names_.covariance_total = data_->covariance_kind() == CovarianceKind::total;
}

Nuisance SupernovaProbe::nuisance() const
{
    // Only a column recognised as magnitudes has its offset labelled M; a column of unknown kind
    // gets the neutral "offset".
    return {"M", "mag", mu_column_kind(names_.mu_column) == MuColumn::magnitude ? "M" : "offset",
            "%9.4f"};
}

Demands SupernovaProbe::demands() const
{
    // The table's redshifts go into exactly one of the lists: the last when the data set
    // interpolates its moduli, otherwise the first.
    if (data_->interpolates_moduli())
        return {{}, {}, {}, data_->table().z};
    return {data_->table().z, {}, {}, {}};
}

std::shared_ptr<const detail::QuadratureGrid> SupernovaProbe::own_grid() const
{
    if (!data_->interpolates_moduli())
        return nullptr;
    // Shares ownership of the whole Dataset while pointing at its grid, so the grid cannot be
    // destroyed while a caller still holds this pointer.
    return {data_, &data_->grid()};
}

namespace {

// chi^2 and M for a table of more rows than one chunk with diagonal errors,
// on every core (row_chunks.hpp), with no vector of r or u made: row i's
// u = (m - mu) / err and e = 1 / err (whitened_ones), B = sum e u, M = B / E,
// then chi^2 as |w|^2 = sum (u - M e)^2, which is A - B^2 / E without its
// cancellation (A and B^2 / E are some 1e4 times chi^2 for a table of
// magnitudes: their rounding would be 1e-2 in chi^2 for a million rows).
// In a chunk, row i adds to the partial sums of lane (i - begin) mod 4,
// the lanes added as (0 + 1) + (2 + 3); the chunks' sums are added in
// chunk order.  With w, u is kept there on the first pass, and w = u - M e
// on the second; without it, u is made again.
ProbeChi2 chunked_chi2(const Dataset& data, const ModelValues& at, double* w)
{
    const Table& table = data.table();
    const std::size_t n = table.z.size();
    const double* e = data.whitened_ones().data();
    const auto whitened = [&](std::size_t i) {
        // Dividing by the row's own error is the whole whitening only because the covariance is
        // diagonal; evaluate_with() checks that before coming here.
        return (table.mu[i] - data.modulus(i, at.comoving, at.log_ratio)) / table.err[i];
    };
    // sum over the rows of term(i), by chunks and lanes.
    std::vector<double> sums(chunk_count(n));
    // Used for both passes. Every chunk writes its own element of sums, so the threads need no
    // lock, and the fixed order of addition makes the total independent of which thread finishes
    // first. The second pass overwrites the first one's sums.
    const auto summed = [&](const auto& term) {
        for_each_chunk(n, [&](std::size_t begin, std::size_t end) {
            double lanes[4] = {0.0, 0.0, 0.0, 0.0};
            std::size_t i = begin;
            for (; i + 4 <= end; i += 4)
                for (std::size_t lane = 0; lane < 4; ++lane)
                    lanes[lane] += term(i + lane);
            // The last one to three rows go on from lane 0, which keeps the lane rule: in a chunk
            // of 10 rows, rows 8 and 9 go to lanes 0 and 1.
            for (std::size_t lane = 0; i < end; ++i, ++lane)
                lanes[lane] += term(i);
            // Division gives the chunk's number, which relies on chunks starting at multiples of
            // rows_per_chunk.
            sums[begin / rows_per_chunk] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        });
        double total = 0.0;
        for (const double chunk : sums)
            total += chunk;
        return total;
    };
    const double B = summed([&](std::size_t i) {
        const double u = whitened(i);
        if (w != nullptr)
            w[i] = u;
        return e[i] * u;
    });
    // M has to be complete before the second pass starts. For e = (10, 10) and u = (1, 3), B = 40
    // and E = 200, so M = 0.2; the residuals are then -1 and 1 and chi^2 is 2, equal to A - B^2 /
    // E = 10 - 8.
    const double M = B / data.ones_weight();
    const double chi2 = summed([&](std::size_t i) {
        // w[i] holds u from the first pass until this row is done, and the final whitened residual
        // after it. Each row touches only its own element.
        const double r = (w != nullptr ? w[i] : whitened(i)) - M * e[i];
        if (w != nullptr)
            w[i] = r;
        return r * r;
    });
    return {chi2, M};
}

}  // namespace

// The model and its parameters are not used, because `at` already holds what they give at the
// redshifts demanded. A non-null w must have room for one double per row and receives the whitened
// residuals with the offset removed.
ProbeChi2 SupernovaProbe::evaluate_with(const Model&, const std::vector<double>&,
                                        const ModelValues& at, double* w) const
{
    // Both conditions are needed: the chunked sum cannot handle correlated rows, and a table that
    // fits in one chunk gains nothing from being split.
    if (data_->diagonal() && data_->size() > rows_per_chunk)
        return chunked_chi2(*data_, at, w);
    // r = m - mu, mu as the data set takes it (Dataset::modulus).
    const Table& table = data_->table();
    Eigen::VectorXd r(static_cast<Eigen::Index>(table.z.size()));
    for (std::size_t i = 0; i < table.z.size(); ++i)
        r[static_cast<Eigen::Index>(i)] =
            table.mu[i] - data_->modulus(i, at.comoving, at.log_ratio);
    // Whitening turns r^T C^-1 r into a plain sum of squares, so the products below need no matrix
    // inverse.
    const Eigen::VectorXd u = data_->whiten(r);
    const Eigen::VectorXd& e = data_->whitened_ones();
    // E = 1^T C^-1 1 is the data set's own, computed once.
    const double A = u.dot(u);
    const double B = e.dot(u);
    const double E = data_->ones_weight();
    // The value of M that minimises |u - M e|^2, found by setting its derivative to zero; no
    // numerical search over the offset is needed.
    const double M = B / E;
    // Writes straight into the caller's array. The squares of these values sum to the chi^2
    // returned below, up to rounding.
    if (w != nullptr)
        Eigen::Map<Eigen::VectorXd>(w, u.size()) = u - M * e;
    return {A - (B * B) / E, M};
}

void SupernovaProbe::check_start(const Model& model, const std::vector<double>& start) const
{
    // A finite chi^2 needs every row's modulus finite: the rows are looked
    // through (one quadrature place a row) only to name the one that is not.
    if (std::isfinite(evaluate(model, start).chi2))
        return;
    const Dataset& data = *data_;
    const std::vector<double> mu = distance_moduli(model, start, data);
    // Throws at the first row found, counting rows from 1 in the data set's own table.
    for (std::size_t i = 0; i < mu.size(); ++i)
        if (!std::isfinite(mu[i]))
            throw InputError("the " + model.name() +
                             " gives no finite distance modulus at its start values for row " +
                             std::to_string(i + 1) + " of " + data.table().source +
                             " (z = " + std::to_string(data.table().z[i]) + ")");
}

namespace {

std::string covariance_line(const SupernovaNames& names)
{
    // An absent covariance is tested first, so the total flag counts only when there is a name to
    // go with it. data_line() relies on each text starting with a capital C and ending in a
    // newline.
    if (names.covariance.empty())
        return "Covariance: diag(err^2) alone\n";
    if (names.covariance_total)
        return formatted("Covariance: %s as the total covariance (err not added)\n",
                         names.covariance.c_str());
    return formatted("Covariance: diag(err^2) + %s\n", names.covariance.c_str());
}

std::string offset_note(const SupernovaNames& names)
{
    switch (mu_column_kind(names.mu_column)) {
        case MuColumn::magnitude:
            // The modulus contains -5 log10(H0), so raising H0 from 70 to 73 lowers every modulus
            // by 0.091 mag, and an M higher by 0.091 gives the same chi^2.
            return "M is marginalised analytically (chi^2 = A - B^2/E, best M = B/E) and counted "
                   "in k.\n"
                   "M and H0 cannot be told apart: only M - 5 log10(H0) is measured; M is given "
                   "for\n"
                   "H0 = 70 km/s/Mpc (flat LCDM and both records).\n";
        case MuColumn::distance_modulus:
            return "The column '" + names.mu_column +
                   "' holds distance moduli: the offset (data - model) is marginalised\n"
                   "analytically (chi^2 = A - B^2/E, best offset = B/E) and counted in k; it is "
                   "not M.\n";
        case MuColumn::unknown:
            break;
    }
    // Reached for the unknown kind only; the wording leaves open whether the offset is M.
    return "The offset between the column '" + names.mu_column +
           "' and the model's distance moduli is marginalised\n"
           "analytically (chi^2 = A - B^2/E, best offset = B/E) and counted in k; it is M where\n"
           "the column holds peak magnitudes, for H0 = 70 km/s/Mpc.\n";
}

}  // namespace

std::string SupernovaProbe::table_text(const std::vector<ComparedModel>& rows) const
{
    std::string text;
    text += formatted("Data: %zu supernovae from %s\n", data_->size(), names_.table.c_str());
    if (!names_.selection.empty())
        text += "Rows: " + names_.selection + "\n";
    text += covariance_line(names_);
    text += "\n";
    const Nuisance n = nuisance();
    // Part 0 is this probe's, as the table is for supernovae fitted alone; hubble_diagram() reads
    // the same part.
    text += rows_text(rows, {n.column, n.format}, 0);
    text += "\n";
    text += crossings_text(rows);
    text += offset_note(names_);
    text += scores_note;
    return text;
}

std::string SupernovaProbe::sole_text(const Confrontation& result) const
{
    return table_text(result.single[0]);
}

bool SupernovaProbe::sole_figure(const Confrontation& result, figure::Figure& f) const
{
    f = hubble_diagram(result.single[0]);
    return true;
}

std::string SupernovaProbe::data_line() const
{
    std::string covariance = covariance_line(names_);
    // Drops the newline and lowers the first letter, because the text continues a line after "; ".
    covariance.pop_back();
    covariance[0] = 'c';
    // The two leading spaces, the key padded to eight and one more space make eleven columns, the
    // indent of the selection line below.
    return formatted("  %-8s %zu supernovae from %s; %s\n", names_.key, data_->size(),
                     names_.table.c_str(), covariance.c_str()) +
           (names_.selection.empty() ? "" : "           " + names_.selection + "\n");
}

std::string SupernovaProbe::heading() const { return names_.heading; }

void SupernovaProbe::add_json(Json& entry) const
{
    entry["data"] = names_.table;
    // An absent covariance or selection is written as null, not left out, so the keys are there
    // for every data set.
    entry["covariance"] = names_.covariance.empty() ? Json(nullptr) : Json(names_.covariance);
    entry["covariance_is_total"] = names_.covariance_total;
    entry["selection"] = names_.selection.empty() ? Json(nullptr) : Json(names_.selection);
}

void SupernovaProbe::add_lead_json(Json& document) const
{
    document["data"] = names_.table;
    document["covariance"] = names_.covariance.empty() ? Json(nullptr) : Json(names_.covariance);
    document["N"] = size();
    document["M_marginalised"] = "chi2 = A - B^2/E, M = B/E; M is given for H0 = 70 km/s/Mpc";
}

namespace {

// The shipped files' names as the outputs give them, so that the output
// does not depend on where the program is installed.
constexpr const char* shipped_table =
    "the shipped lcparam_DS17f.txt (Pantheon, Scolnic et al. 2018, 40 bins)";
constexpr const char* shipped_covariance = "the shipped sys_DS17f.txt";

// The options that need a table of the user's.
constexpr const char* table_options[] = {"--columns", "--where", "--zmin", "--sn-cov-total"};

ColumnMap columns_of(const ProbeArguments& given)
{
    return given.count("--columns") == 0 ? ColumnMap{}
                                         : parse_columns(given_value(given, "--columns"));
}

RowSelection selection_of(const ProbeArguments& given, const ColumnMap& columns)
{
    const auto where = given.find("--where");
    // Every --where condition is passed on, and --zmin applies to the column that --columns chose
    // as z.
    return parse_selection(where == given.end() ? std::vector<std::string>{} : where->second,
                           given_value(given, "--zmin"), columns.z);
}

// --bin N: a whole number of bins, 1 to most_bins.
int bins_of(const ProbeArguments& given)
{
    // Zero stands for "not given" and makes figure_bins() fall back on the table's size; a typed 0
    // is refused below.
    if (given.count("--bin") == 0)
        return 0;
    const std::string text = given_value(given, "--bin");
    int bins = 0;
    // The length limit keeps std::stoi within int, at most 999999, and it runs only on digits. So
    // "+5", "1.5" and an empty text are refused with the same message as a count out of range.
    bool whole = !text.empty() && text.size() <= 6;
    for (const char ch : text)
        whole = whole && std::isdigit(static_cast<unsigned char>(ch)) != 0;
    if (whole)
        bins = std::stoi(text);
    if (!whole || bins < 1 || bins > SupernovaProbe::most_bins)
        throw InputError("--bin: expected a whole number of bins from 1 to " +
                         std::to_string(SupernovaProbe::most_bins) + ", not '" +
                         detail::printable(text) + "'");
    return bins;
}

void check(const ProbeArguments& given)
{
    // Called for the exception it may throw; the count is dropped here and parsed again in make().
    bins_of(given);
    // --bin is not among these options, since it changes only the drawing and works on the shipped
    // table too.
    if (given.count("--sn") == 0)
        for (const char* option : table_options)
            if (given.count(option) != 0)
                throw InputError(std::string(option) + " needs a supernova table (DATA or --sn)");
    if (given.count("--sn-cov-total") != 0 && given.count("--sn-cov") == 0)
        throw InputError("--sn-cov-total needs a covariance (COVARIANCE or --sn-cov)");
    // Parses the columns and conditions only to find errors in them, without loading a table.
    selection_of(given, columns_of(given));
}

std::shared_ptr<const Probe> make(const ProbeArguments& given)
{
    SupernovaNames names;
    names.figure_bins = bins_of(given);
    // With the shipped table the column names keep the defaults of SupernovaNames, and the
    // selection stays empty.
    if (given.count("--sn") == 0) {
        names.table = shipped_table;
        names.covariance = shipped_covariance;
        return std::make_shared<SupernovaProbe>(
            std::make_shared<const Dataset>(shipped_binned_dataset()), std::move(names));
    }
    const ColumnMap columns = columns_of(given);
    const RowSelection selection = selection_of(given, columns);
    names.table = given_value(given, "--sn");
    names.covariance = given_value(given, "--sn-cov");
    names.covariance_total = given.count("--sn-cov-total") != 0;
    names.mu_column = columns.mu;
    names.z_column = columns.z;
    auto data = std::make_shared<const Dataset>(
        load({names.table, names.covariance,
              names.covariance_total ? CovarianceKind::total : CovarianceKind::added_to_errors,
              columns, selection}));
    // Needs the loaded table, so it has to follow load() and come before data is moved into the
    // probe.
    names.selection = selection_text(selection, data->table());
    return std::make_shared<SupernovaProbe>(std::move(data), std::move(names));
}

}  // namespace

const ProbeKind& supernova_kind()
{
    // Static, and built before kind, because kind is given a pointer into this string: the text
    // must live as long as kind does and must not change.
    static const std::string bin_help =
        "draw the supernovae in N bins of log z in the figure\n"
        "(--plot); without it, tables of more than " +
        std::to_string(SupernovaProbe::binned_above) + " rows\nare drawn in " +
        std::to_string(SupernovaProbe::default_bins) + " bins";
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // stays valid. The values are matched to the fields by position, so their order must follow
    // the struct's.
    static const ProbeKind kind{
        "sn",
        {
            {"--sn", 1, false, "DATA, --sn FILE",
             "a supernova table with a header row, whitespace- or\n"
             "comma-separated; by default its columns zcmb, zhel, mb and\n"
             "dmb are read (the lcparam format); see --columns"},
            {"--sn-cov", 1, false, "COVARIANCE, --sn-cov FILE",
             "the N x N values row by row, the count N before them or\n"
             "not; added to diag(err^2).  Without it the errors alone\n"
             "are used"},
            {"--sn-cov-total", 0, false, "--sn-cov-total",
             "the covariance is the total one: used as it is, not\n"
             "added to diag(err^2)"},
            {"--columns", 1, false, "--columns MAP",
             "the header names of the columns read, as\n"
             "z=NAME,zhel=NAME,mu=NAME,err=NAME (any of them; zhel\n"
             "defaults to the z column when z is named)"},
            {"--where", 1, true, "--where COND",
             "keep only the table's rows where COND holds: COLUMN OP\n"
             "VALUE, OP one of == != < <= > >=, numbers compared as\n"
             "numbers; repeatable, every condition must hold"},
            {"--zmin", 1, false, "--zmin Z", "keep only the rows with z >= Z"},
            {"--bin", 1, false, "--bin N", bin_help.c_str(), false},
        },
        {{"--sn", "supernova table"}, {"--sn-cov", "supernova covariance"}},
        "one data file and one covariance at most",
        check,
        make,
        "M (supernovae, for H0 = 70 km/s/Mpc)",
        true,
        nullptr,
    };
    return kind;
}

}  // namespace dn_probes
