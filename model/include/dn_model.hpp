// dn_model: the D_n operator and a cosmology with redshift-dependent G, c
// and H, in two editions side by side.
//
//   dn_model::first_edition  - the edition behind unification_report
//   dn_model::micro_tuned    - the edition behind derived_exponent_report
//
// Both editions have the same names and signatures; they differ in the
// record layout (KrelParams), in a few formulas and in the order of some
// floating-point operations.  Every function is pure: records are taken by
// value, nothing is validated, and NaN or infinities propagate by IEEE
// arithmetic.
#pragma once

#include "dn_model/operator.hpp"
#include "dn_model/cosmology.hpp"
#include "dn_model/distance.hpp"
#include "dn_model/regression.hpp"
