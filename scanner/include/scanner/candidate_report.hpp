// The ranked list on standard output and the candidate file.
//
// The candidate file reads
//
//   # QRV+TVEM v12 Candidates
//   # Anchor p = <anchor p>
//   <empty line>
//   p = <p>    # ω=<omega, 8 decimals>  score=<6 decimals>  Dn=<5 decimals>
//      gpuowl -p <p>
//   <empty line>
//   ... one such block per reported record, best first (at most 12)
//
// It is written whole to a temporary file beside it and renamed over the old
// one only when complete, so a failed or interrupted run leaves the previous
// candidate file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "dn_common/checked_writer.hpp"
#include "scanner/scan.hpp"

namespace scanner {

inline constexpr const char* candidate_file_name = "mersenne_candidates.txt";

enum class ReportStatus {
    saved,          // ranked list printed, file replaced, "Saved" line printed
    file_failed,    // ranked list printed; the file could not be written (reason set)
    output_failed,  // standard output failed; the old file was left as it was
};

struct ReportResult {
    ReportStatus status = ReportStatus::saved;
    std::string reason;  // for file_failed: the system's reason
};

// Prints the header, then for each of the first min(count, 12) records
//   "%2d  ω=%.8Lf  p=%llu  Dn=%.5f  score=%.6Lf\n"
// to standard output while writing its block to the candidate file, then
// "\nSaved to <file>\n" once the file is in place.  The ranked list is
// printed even when the file cannot be written.  Standard output is flushed
// and checked before the file replaces the old one: when it has failed, the
// new file is discarded.
ReportResult write_candidate_report(const CandidateList& list, std::int64_t anchor_p,
                                    dn::CheckedWriter& out,
                                    const std::string& file_name = candidate_file_name);

}  // namespace scanner
