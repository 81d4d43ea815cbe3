// Least-squares straight-line fit y = slope * x + intercept.
#pragma once

namespace dn_model {

struct RegressionResult {
    double slope;
    double intercept;
    double r_squared;  // 1 - SSres / SStot
    double std_err;    // sqrt(SSres / (n - 2))
};

// Both editions read x[0..n-1] and y[0..n-1] (nothing when n <= 0), sum in
// ascending index order from 0.0 and validate nothing: n <= 0 gives NaN
// slope, intercept and r_squared and a std_err of -0.0; n = 1 gives four
// NaN; n = 2 gives the line through the points with a std_err of NaN (exact
// fit) or +infinity.

namespace first_edition {
// Deviations from the means, three passes.
RegressionResult linear_regression(const double* x, const double* y, int n);
}  // namespace first_edition

namespace micro_tuned {
// Raw sums, two passes.
RegressionResult linear_regression(const double* x, const double* y, int n);
}  // namespace micro_tuned

}  // namespace dn_model
