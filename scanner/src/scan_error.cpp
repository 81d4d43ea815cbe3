/*
 * Builds a scan error's one-line message, the kind choosing the wording around subject and reason,
 * and keeps the three parts beside it.
 */
#include "scanner/scan_error.hpp"

#include <utility>

namespace scanner {

namespace {

std::string line_of(ScanError::Kind kind, const std::string& subject, const std::string& reason)
{
    switch (kind) {
        case ScanError::Kind::anchor:
        case ScanError::Kind::exponent:
            return "anchor \"" + subject + "\" " + reason;
        case ScanError::Kind::write:
            return "cannot write " + subject + ": " + reason;
        case ScanError::Kind::stated:
            break;
    }
    return reason;
}

}  // namespace

// The base class comes first, so line_of reads both strings before they are moved from.
ScanError::ScanError(Kind kind, std::string subject, std::string reason)
    : std::runtime_error(line_of(kind, subject, reason)),
      kind_(kind),
      subject_(std::move(subject)),
      reason_(std::move(reason))
{
}

}  // namespace scanner
