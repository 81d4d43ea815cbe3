#include "outputs.hpp"

#include "dn_common/printf_format.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace hubble_fit {

namespace {

std::string formatted(const char* format, ...) DN_PRINTF_FORMAT(1, 2);

std::string formatted(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// "beta = 0.3609 ± 0.0123, gamma = ..." or, with nothing free, the note
// that the record's values were used.
std::string parameters_text(const sn_fit::ComparedModel& row)
{
    const sn_fit::FitResult& fit = row.fit;
    if (fit.free.empty())
        return row.label.find("refitted") != std::string::npos
                   ? "stored record: none of --free in it"
                   : "stored record, nothing refitted";
    std::string text;
    for (const sn_fit::Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") +
                formatted("%s = %.4f ± %.4f", e.name.c_str(), e.value, e.error);
    return text;
}

constexpr const char* header_format = "%-30s %-50s %9s %9s %5s %2s %8s %9s %9s %8s %8s  %s\n";

}  // namespace

std::string table_text(const DataNames& names, const sn_fit::Dataset& data,
                       const std::vector<sn_fit::ComparedModel>& rows)
{
    std::string text;
    text += formatted("Data: %zu supernovae from %s\n", data.size(), names.table.c_str());
    if (names.covariance.empty())
        text += "Covariance: diag(err^2) alone\n";
    else
        text += formatted("Covariance: diag(err^2) + %s\n", names.covariance.c_str());
    text += "\n";
    text += formatted(header_format, "model", "free parameters (± from the curvature)", "M",
                      "chi^2", "N", "k", "chi2/dof", "AIC", "BIC", "dAIC", "dBIC",
                      "reading of dBIC (Kass-Raftery)");
    for (const sn_fit::ComparedModel& row : rows) {
        const sn_fit::FitResult& f = row.fit;
        // The ± sign takes two bytes and one column: widen the field by one
        // for each, so that the columns line up on the screen.
        const std::string parameters = parameters_text(row);
        int width = 50;
        for (std::size_t at = parameters.find("±"); at != std::string::npos;
             at = parameters.find("±", at + 1))
            ++width;
        text += formatted("%-30s %-*s %9.4f %9.3f %5zu %2zu %8.4f %9.3f %9.3f %+8.3f %+8.3f  %s\n",
                          row.label.c_str(), width, parameters.c_str(), f.M, f.chi2, f.n, f.k,
                          f.chi2_per_dof, f.aic, f.bic, row.delta_aic, row.delta_bic,
                          row.reading.c_str());
    }
    text += "\n";
    for (const sn_fit::ComparedModel& row : rows)
        for (const sn_fit::Estimate& e : row.fit.free)
            if (std::isfinite(e.lower) && std::isfinite(e.upper))
                text += formatted("%s: chi^2 rises by 1 at %s = %.4f and %.4f (%+.4f, %+.4f)\n",
                                  row.label.c_str(), e.name.c_str(), e.lower, e.upper,
                                  e.lower - e.value, e.upper - e.value);
    text +=
        "M is marginalised analytically (chi^2 = A - B^2/E, best M = B/E) and counted in k.\n"
        "M and H0 cannot be told apart: only M - 5 log10(H0) is measured; M is given for\n"
        "H0 = 70 km/s/Mpc (flat LCDM and both records).\n"
        "k counts the free parameters with M; AIC = chi^2 + 2k, BIC = chi^2 + k ln N;\n"
        "dAIC and dBIC are taken against flat LCDM.\n";
    return text;
}

}  // namespace hubble_fit
