// The baseline of bench/sweep_speed.sh: a literal port of exponent_scanner's
// sweep, written as the formulas read, with the C runtime's libm (pow, exp,
// sin, cos, fmod): every point of the window is built in full, then its D
// index compared with the anchor's.  It prints the progress and the ranked
// list as the scanner does (its last digits may differ from the scanner's,
// whose functions are correctly rounded) and writes no file.
//
//   literal_sweep OMEGA WINDOW STEPS
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace {

const double PHI = 1.618033988749895;
const double PHI_SQUARED = 2.618033988749895;
const double PI = 3.141592653589793;
const double TWO_PI = 6.283185307179586;
const double LN_PHI = 0.48121182505960347;
const double LN_2 = 0.6931471805599453;
// The list keeps 15 candidates, but at most the best 12 are printed.
const int CAPACITY = 15;
const int REPORTED = 12;

struct Point {
    int d_index;
    int d_number;
    double theta;
    double phase;
    double d_real;
    double golden;
    double radius;
    double resonance;
};

struct Candidate {
    double omega;
    double score;
    double dn;
    long long p;
};

// Maps omega to its lattice coordinates. For omega = 39.68, floor gives 39 and 39 mod 8 = 7, so
// d_index is 7, d_number 8, theta 0.68 pi, phase 1.36 pi and d_real 8.68.
Point lattice_point(double omega)
{
    Point point;
    const double f = floor(omega);
    const double m = fmod(f, 8.0);
    point.d_index = m >= 1.0 ? (int)m : 0;
    point.d_number = point.d_index + 1;
    point.theta = fmod(omega, 1.0) * PI;
    point.phase = (omega - f) * TWO_PI;
    point.d_real = fmod(omega, 8.0) + 1.0;
    const double raw = (1.0 - pow(PHI, -point.d_real)) * PHI_SQUARED + 1.0 / point.d_real;
    // Holds the value between 1 and PHI_SQUARED: at d_real = 8.68 raw is about 2.693 and is cut to
    // 2.618.
    point.golden = fmax(fmin(raw, PHI_SQUARED), 1.0);
    const double re = (cos(point.phase) + (-1.0)) + point.golden;
    const double im = sin(point.phase);
    point.radius = sqrt(re * re + im * im);
    // The 1e-20 keeps the quotient finite for a zero radius and is lost in rounding at ordinary
    // ones.
    point.resonance = 1.0 / (point.radius + 1e-20);
    return point;
}

// Callers pass d_number as k, not d_index: index 7 gives k = 8, so a factor 2^8 and r to the power
// 9/8. omega must not be negative, because of the sqrt.
double dn_value(int k, double r, double omega)
{
    const double q = ((ldexp(1.0, k) * (PHI * (k + 1.0))) * (k + 2.0)) * omega;
    return sqrt(q) * pow(r, (k + 1.0) * 0.125);
}

double score_of(const Point& point, double omega, double dn, const Point& anchor,
                double anchor_omega)
{
    double dtheta = fabs(point.theta - anchor.theta);
    if (dtheta > PI)
        dtheta = TWO_PI - dtheta;
    double df = fabs(fmod(omega, 1.0) - fmod(anchor_omega, 1.0));
    // Fractional parts lie on a circle: 0.95 and 0.05 differ by 0.9, which becomes 0.1.
    if (df > 0.5)
        df = 1.0 - df;
    const double dr = fabs(point.resonance - anchor.resonance);
    // The closeness terms sum to 1 at the anchor itself, and the dn term adds up to 0.45 as dn
    // grows.
    return (dn / (dn + 1.0)) * 0.45 +
           (0.2 / (df + 1.0) + (0.3 / (dr + 1.0) + 0.5 / (dtheta / PI + 1.0)));
}

// Computes phi^omega * ln(phi) / ln(2), rounded to the nearest integer: omega = 10 gives 85.39, so
// 85.
long long exponent_of(double omega) { return llround((exp(omega * LN_PHI) * LN_PHI) / LN_2); }

void offer(Candidate* list, int* count, Candidate c)
{
    if (*count < CAPACITY) {
        list[(*count)++] = c;
    } else if (c.score > list[CAPACITY - 1].score) {
        // The list is in descending order between calls, so the last slot holds the lowest score.
        // A score equal to it is turned away.
        list[CAPACITY - 1] = c;
    } else {
        return;
    }
    // Equal scores can change places here: offering 6 to 5a, 5b leaves 6, 5b, 5a. A stable
    // insertion would rank ties differently.
    for (int i = 0; i <= *count - 2; ++i) {
        for (int j = i + 1; j <= *count - 1; ++j) {
            if (list[j].score > list[i].score) {
                const Candidate t = list[i];
                list[i] = list[j];
                list[j] = t;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: literal_sweep OMEGA WINDOW STEPS\n");
        return 2;
    }
    const double anchor_omega = strtod(argv[1], NULL);
    const double w = strtod(argv[2], NULL);
    const int n = atoi(argv[3]);
    const long long anchor_p = exponent_of(anchor_omega);
    const Point anchor = lattice_point(anchor_omega);
    printf("Anchor QRV = [D_%d  θ=%.12fπ  ω=%.12f]\n", anchor.d_number, anchor.theta / PI,
           anchor_omega);
    printf("Scanning ±%.6f ω ...\n\n", w);

    Candidate list[CAPACITY];
    int count = 0;
    const double anchor_dn = dn_value(anchor.d_number, anchor.radius, anchor_omega);
    // The anchor enters first, so the list is never empty, even if no swept point qualifies.
    list[count++] =
        Candidate{anchor_omega, score_of(anchor, anchor_omega, anchor_dn, anchor, anchor_omega),
                  anchor_dn, anchor_p};
    const time_t t0 = time(NULL);
    for (int j = 0; j < n; ++j) {
        // Skipping j = 0 also avoids dividing by zero in the estimate, which is the points left
        // times the mean time per point: 8000 left after 2000 in 3 s gives 12 s.
        if (j != 0 && j % 2000 == 0) {
            const double eta = (n - j) * difftime(time(NULL), t0) / j;
            printf("\rProgress: %5.1f%%  ETA ~ %.0fs", (j * 100.0) / n, eta);
            fflush(stdout);
        }
        // j = 0 gives the anchor minus w and j = n - 1 the anchor plus w, so both ends are
        // included.
        const double omega = ((double)j / (n - 1)) * (w + w) + (anchor_omega - w);
        if (omega <= 0.0)
            continue;
        const Point point = lattice_point(omega);
        // Testing the index before building the point would keep the same list but change the work
        // this baseline is timed for.
        if (point.d_index != anchor.d_index)
            continue;
        const double dn = dn_value(point.d_number, point.radius, omega);
        offer(list, &count,
              Candidate{omega, score_of(point, omega, dn, anchor, anchor_omega), dn,
                        exponent_of(omega)});
    }
    printf("\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n");
    for (int i = 0; i < count && i < REPORTED; ++i) {
        printf("%2d  ω=%.8f  p=%lld  Dn=%.5f  score=%.6f\n", i + 1, list[i].omega, list[i].p,
               list[i].dn, list[i].score);
    }
    return 0;
}
