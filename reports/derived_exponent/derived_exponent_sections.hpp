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

#include "grade_table.hpp"

namespace derived_exponent {

// ---------------------------------------------------------------------------
// VALIDATION 1: Pan-STARRS1 supernova distance moduli and the power-law
// exponents of G, c and H.

// Grade printed after "chi^2/dof = x.xxx " (chi^2/dof = mean of Delta_mu^2):
// below 0.001 "***** PERFECT", below 1 "***** EXCELLENT", below 2 "*** GOOD",
// otherwise "* POOR".
const char* supernova_grade(double chi2_dof);

// Verdict of the supernova section.  chi^2/dof below 0.01 with a signed mean
// residual below 0.01 is a perfect match; chi^2/dof below 1 an excellent
// match, below 2 a good match; otherwise failed.
SupernovaVerdict supernova_verdict(double chi2_dof, double mean_residual);

// The verdict's box line, e.g.
// "||   *** VALIDATION 1 PASSED - PERFECT MATCH ***   ...   ||".
const char* supernova_verdict_line(SupernovaVerdict verdict);

// Writes the supernova section from its record, byte for byte.
void print_supernova_fit(const SupernovaFit& fit);

// ---------------------------------------------------------------------------
// VALIDATION 2: stored D_n predictions against CODATA 2018 values.

// The constants' grades in the order of ConstantGrade, by the relative error
// in percent; NaN takes the last.
inline constexpr report::Grade constant_grades[] = {
    {0.1, "** PERFECT", "PERFECT", "#009E73"},
    {1.0, "** EXCELLENT", "EXCELLENT", "#0072B2"},
    {5.0, "* GOOD", "GOOD", "#E69F00"},
    {0.0, "POOR", "POOR", "#CC79A7"},
};

ConstantGrade constant_grade(double error_percent);

// "** PERFECT", "** EXCELLENT", "* GOOD" or "POOR".
const char* constant_grade_text(ConstantGrade grade);

// Verdict of the constants section: 15 passes passed, 14 mostly passed, 13
// or fewer failed.
ConstantsVerdict constants_verdict(int passes);

// The verdict's box line, e.g. "||   *** VALIDATION 2 PASSED ***   ...   ||".
const char* constants_verdict_line(ConstantsVerdict verdict);

// Writes the constants section from its record, byte for byte.
void print_constant_fits(const ConstantFits& fits);

}  // namespace derived_exponent
