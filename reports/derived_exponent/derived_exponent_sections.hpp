// The two sections of the micro-tuned validation report and the rules that
// grade them.
//
// Each section first computes its record (derived_exponent_records.hpp),
// then prints it to standard output through the report output helpers,
// ending with its verdict box between two rules of "-" and an empty line.
// The grade and verdict rules are kept apart from the printing so that their
// boundaries can be checked directly: every test is a strict "below", tried
// in the order given, and a value that is not a number fails every test and
// takes the last class.
#pragma once

#include "derived_exponent_records.hpp"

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

// Writes the supernova section from its record, byte for byte.
void print_supernova_fit(const SupernovaFit& fit);

// Prints the supernova section for the parameter record (taken by value; the
// caller's record is left as it was):
// print_supernova_fit(compute_supernova_fit(params)).
void validate_supernova_fit(dn_model::micro_tuned::KrelParams params);

// ---------------------------------------------------------------------------
// VALIDATION 2: stored D_n predictions against CODATA 2018 values.

ConstantGrade constant_grade(double error_percent);

// "** PERFECT", "** EXCELLENT", "* GOOD" or "POOR".
const char* constant_grade_text(ConstantGrade grade);

// Verdict box line of the constants section: 15 passes PASSED, 14 MOSTLY
// PASSED, 13 or fewer FAILED.
const char* constants_verdict(int passes);

// Writes the constants section from its record, byte for byte.
void print_constant_fits(const ConstantFits& fits);

// Prints the constants section: print_constant_fits(compute_constant_fits()).
void validate_constant_fits();

}  // namespace derived_exponent
