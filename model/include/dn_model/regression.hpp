// Least-squares straight-line fit y = slope * x + intercept.
#pragma once

namespace dn_model {

struct RegressionResult {
    double slope;
    double intercept;
    double r_squared;  // 1 - SSres / SStot
    double std_err;    // sqrt(SSres / (n - 2))
};

// SStot = sum (y_i - ybar)^2 and SSres = sum (y_i - (x_i * slope + intercept))^2
// in both editions, each with its own ybar, slope and intercept.

// Both editions read x[0..n-1] and y[0..n-1] (nothing when n <= 0), sum in
// ascending index order from 0.0 and validate nothing: n <= 0 gives NaN
// slope, intercept and r_squared and a std_err of -0.0; n = 1 gives four
// NaN; n = 2 gives the line through the points with a std_err of NaN (exact
// fit) or +infinity.

namespace first_edition {
// Deviations from the means, three passes:
//   xbar = Sx / n, ybar = Sy / n;
//   Sxx = sum (x_i - xbar)^2, Sxy = sum (y_i - ybar) * (x_i - xbar);
//   slope = Sxy / Sxx; intercept = ybar - xbar * slope;
//   r_squared = 1 - SSres / SStot; std_err = sqrt(SSres / (n - 2)), n - 2 an integer.
RegressionResult linear_regression(const double* x, const double* y, int n);
}  // namespace first_edition

namespace micro_tuned {
// Raw sums, two passes:
//   Sx = sum x_i, Sxx = sum x_i * x_i, Sy = sum y_i, Sxy = sum x_i * y_i;
//   D = n * Sxx - Sx * Sx; slope = (n * Sxy - Sy * Sx) / D;
//   intercept = (Sy - slope * Sx) / n; ybar = Sy / n;
//   r_squared = 1 - SSres / SStot; std_err = sqrt(SSres / (n - 2.0)).
RegressionResult linear_regression(const double* x, const double* y, int n);
}  // namespace micro_tuned

}  // namespace dn_model
