#include "dn_model/regression.hpp"

#include <cmath>

namespace dn_model {

namespace {

struct SquareSums {
    double ss_tot;  // sum (y_i - ybar)^2
    double ss_res;  // sum (y_i - (x_i * slope + intercept))^2
};

// SStot and SSres in one ascending pass, shared by both editions.
SquareSums square_sums(const double* x, const double* y, int n, double y_mean, double slope,
                       double intercept)
{
    SquareSums s{0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const double dy = y[i] - y_mean;
        s.ss_tot += dy * dy;
        const double residual = y[i] - (x[i] * slope + intercept);
        s.ss_res += residual * residual;
    }
    return s;
}

}  // namespace

namespace first_edition {

RegressionResult linear_regression(const double* x, const double* y, int n)
{
    // Sx = sum x_i, Sy = sum y_i; xbar = Sx / n, ybar = Sy / n
    const double count = static_cast<double>(n);
    double Sx = 0.0;
    double Sy = 0.0;
    for (int i = 0; i < n; ++i) {
        Sx += x[i];
        Sy += y[i];
    }
    const double x_mean = Sx / count;
    const double y_mean = Sy / count;

    // Sxx = sum (x_i - xbar)^2, Sxy = sum (y_i - ybar) * (x_i - xbar)
    double Sxx = 0.0;
    double Sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dx = x[i] - x_mean;
        Sxx += dx * dx;
        Sxy += (y[i] - y_mean) * dx;
    }

    RegressionResult r{};
    // slope = Sxy / Sxx
    r.slope = Sxy / Sxx;
    // intercept = ybar - xbar * slope
    r.intercept = y_mean - x_mean * r.slope;
    const SquareSums s = square_sums(x, y, n, y_mean, r.slope, r.intercept);
    // R^2 = 1 - SSres / SStot
    r.r_squared = 1.0 - s.ss_res / s.ss_tot;
    // std_err = sqrt(SSres / (n - 2)); n - 2 is formed as an integer, then
    // converted; the 64-bit difference equals the 32-bit one wherever that is
    // defined and cannot overflow.
    r.std_err = std::sqrt(s.ss_res / static_cast<double>(static_cast<long long>(n) - 2));
    return r;
}

}  // namespace first_edition

namespace micro_tuned {

RegressionResult linear_regression(const double* x, const double* y, int n)
{
    // Sx = sum x_i, Sxx = sum x_i * x_i, Sy = sum y_i, Sxy = sum x_i * y_i
    const double count = static_cast<double>(n);
    double Sx = 0.0;
    double Sxx = 0.0;
    double Sy = 0.0;
    double Sxy = 0.0;
    for (int i = 0; i < n; ++i) {
        Sx += x[i];
        Sxx += x[i] * x[i];
        Sy += y[i];
        Sxy += x[i] * y[i];
    }

    RegressionResult r{};
    // D = n * Sxx - Sx * Sx; slope = (n * Sxy - Sy * Sx) / D
    const double D = count * Sxx - Sx * Sx;
    r.slope = (count * Sxy - Sy * Sx) / D;
    // intercept = (Sy - slope * Sx) / n
    r.intercept = (Sy - r.slope * Sx) / count;
    const double y_mean = Sy / count;  // ybar = Sy / n
    const SquareSums s = square_sums(x, y, n, y_mean, r.slope, r.intercept);
    // R^2 = 1 - SSres / SStot
    r.r_squared = 1.0 - s.ss_res / s.ss_tot;
    // std_err = sqrt(SSres / (n - 2.0)), n converted first
    r.std_err = std::sqrt(s.ss_res / (count - 2.0));
    return r;
}

}  // namespace micro_tuned

}  // namespace dn_model
