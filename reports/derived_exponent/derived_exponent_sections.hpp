// The two sections of the micro-tuned validation report and the rules that
// grade them.
//
// Each section prints itself to standard output through the report output
// helpers, ending with its verdict box between two rules of "-" and an empty
// line.  The grade and verdict rules are kept apart from the printing so that
// their boundaries can be checked directly: every test is a strict "below",
// tried in the order given, and a value that is not a number fails every test
// and takes the last class.
#pragma once

#include "dn_model.hpp"

namespace derived_exponent {

// ---------------------------------------------------------------------------
// VALIDATION 1: Pan-STARRS1 supernova distance moduli and the power-law
// exponents of G, c and H.

// Grade printed after "chi^2/dof = x.xxx " (chi^2/dof = mean of Delta_mu^2):
// below 0.001 "***** PERFECT", below 1 "***** EXCELLENT", below 2 "*** GOOD",
// otherwise "* POOR".
const char* supernova_grade(double chi2_dof);

// Verdict box line of the supernova section.  chi^2/dof below 0.01 with a
// signed mean residual below 0.01 is a PERFECT MATCH; chi^2/dof below 1 an
// EXCELLENT MATCH, below 2 a GOOD MATCH; otherwise FAILED.
const char* supernova_verdict(double chi2_dof, double mean_residual);

// Prints the supernova section for the parameter record (taken by value; the
// caller's record is left as it was).
void validate_supernova_fit(dn_model::micro_tuned::KrelParams params);

// ---------------------------------------------------------------------------
// VALIDATION 2: stored D_n predictions against CODATA 2018 values.

// One row of the check; name at most 15 characters.
struct ConstantCheck {
    const char* name;
    double codata_value;
    double dn_prediction;
};

// Grade of one constant by its relative error in percent.
enum class ConstantGrade {
    perfect,    // below 0.1 %: counts as perfect and as a pass
    excellent,  // below 1 %: counts as excellent and as a pass
    good,       // below 5 %: counts as a pass
    poor        // otherwise, NaN included: counts nowhere
};

ConstantGrade constant_grade(double error_percent);

// "** PERFECT", "** EXCELLENT", "* GOOD" or "POOR".
const char* constant_grade_text(ConstantGrade grade);

// Verdict box line of the constants section: 15 passes PASSED, 14 MOSTLY
// PASSED, 13 or fewer FAILED.
const char* constants_verdict(int passes);

// Prints the constants section.
void validate_constant_fits();

}  // namespace derived_exponent
