// The two sections of the first-edition validation report and the rules
// that grade them.
//
//   the supernova fit  - distance moduli of 14 Type Ia supernovae from the
//                        varying-G, varying-c cosmology, graded by the
//                        reduced chi^2 and the mean |residual|, with
//                        power-law fits of G, c and H in (1+z)
//   the constant fits  - a stored table of 15 D_n fits of physical
//                        constants, graded by their stored relative errors
//
// Each section first computes its record (unification_records.hpp), then
// prints it to standard output through report_output.hpp, ending with its
// verdict box and an empty line.  Every grade and verdict is a chain of
// comparisons tested in order; a value that is not a number fails every
// comparison and takes the last outcome.
#pragma once

#include "unification_records.hpp"

#include "grade_table.hpp"

namespace unification {

// Grade text of the supernova fit by the reduced chi^2 R:
//   R < 1.5 "***** EXCELLENT", R < 2.0 "**** VERY GOOD", R < 3.0 "*** GOOD",
//   otherwise (NaN included) "** NEEDS WORK".
const char* reduced_chi2_grade(double reduced_chi2);

// Verdict of the supernova section from the reduced chi^2 R and the mean
// absolute residual A (mag):
//   R < 0.01 and A < 0.01 -> perfect_match
//   R < 2.0  and A < 0.5  -> passed
//   R < 3.0               -> partial
//   otherwise             -> failed
SupernovaVerdict supernova_verdict(double reduced_chi2, double mean_abs_residual);

// Writes the lines of the supernova verdict's box, between its rules.
void print_supernova_verdict(SupernovaVerdict verdict);

// The constants' grades in the order of ConstantGrade, by the relative error
// as a fraction (0.01 = 1 %); NaN takes the last.
inline constexpr report::Grade constant_grades[] = {
    {0.001, "***** PERFECT", "PERFECT", "#009E73"},
    {0.01, "**** EXCELLENT", "EXCELLENT", "#0072B2"},
    {0.05, "*** GOOD", "GOOD", "#E69F00"},
    {0.1, "** ACCEPTABLE", "ACCEPTABLE", "#CC79A7"},
    {0.0, "* POOR", "POOR", "#D55E00"},
};

// Grade of one constant by its relative error as a fraction.
ConstantGrade grade_constant(double rel_error);

// The grade as the table prints it, e.g. "**** EXCELLENT".
const char* constant_grade_text(ConstantGrade grade);

// Share of the constants table in percent: count * 100.0 / 15.0.
double percent_of_constants(int count);

// Verdict of the constants section from the pass rate P in percent (share of
// constants within 5 %): P >= 80.0 passed, P >= 60.0 partial, otherwise
// (NaN included) failed.
ConstantsVerdict constants_verdict(double pass_rate);

// Writes the lines of the constants verdict's box, between its rules.
void print_constants_verdict(ConstantsVerdict verdict);

// Write a section from its record, byte for byte as the report prints it.
void print_supernova_fit(const SupernovaFit& fit);
void print_constant_fits(const ConstantFits& fits);

}  // namespace unification
