/*
 * Prints the leading candidates as a table and writes the same ones, each with a gpuowl command,
 * to a file. The file is built under a temporary name and committed only after the table has been
 * flushed, so a failure to print returns before the old report is touched.
 */
#include "scanner/candidate_report.hpp"

#include <algorithm>

#include "dn_common/atomic_file.hpp"
#include "dn_common/interrupt_cleanup.hpp"

namespace scanner {

ReportResult write_candidate_report(const CandidateList& list, std::int64_t anchor_p,
                                    dn::CheckedWriter& out, const std::string& file_name)
{
    out.print("\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n");

    // A signal from here on removes the temporary file (declared first, the
    // registration outlives the file).
    const std::string temporary = dn::process_temporary_name(file_name);
    const dn::RemoveOnInterrupt cleanup(temporary);
    dn::AtomicFile file(file_name, temporary);
    file.out().print("# QRV+TVEM v12 Candidates\n");
    file.out().print("# Anchor p = %llu\n\n", static_cast<unsigned long long>(anchor_p));

    // An empty list gives 0 here: the loop is skipped and a report with only its heading is still
    // saved.
    const std::int32_t reported = std::min(list.count, most_reported);
    for (std::int32_t i = 1; i <= reported; ++i) {
        // The printed rank is just the slot position plus one, so the list must arrive already in
        // the order to be shown.
        const Candidate& record = list.slots[static_cast<std::size_t>(i - 1)];
        const auto p = static_cast<unsigned long long>(record.p);
        out.print("%2d  ω=%.8Lf  p=%llu  Dn=%.5f  score=%.6Lf\n", i,
                  static_cast<long double>(record.omega), p, record.dn,
                  static_cast<long double>(record.score));
        file.out().print("p = %llu    # ω=%.8Lf  score=%.6Lf  Dn=%.5f\n", p,
                         static_cast<long double>(record.omega),
                         static_cast<long double>(record.score), record.dn);
        file.out().print("   gpuowl -p %llu\n\n", p);
    }

    // Standard output is checked before the file replaces the old one.
    if (!out.flush())
        return {ReportStatus::output_failed, std::string()};
    if (!file.commit())
        return {ReportStatus::file_failed, file.reason()};
    out.print("\nSaved to %s\n", file_name.c_str());
    // Covers the "Saved to" line alone: output_failed from here means that the new file is already
    // in place.
    if (!out.flush())
        return {ReportStatus::output_failed, std::string()};
    return {ReportStatus::saved, std::string()};
}

}  // namespace scanner
