// Prints flat LCDM's distance modulus (H0 = 70) for Om = argv[1] at each
// redshift read from standard input, one "%.17g" a line, for the tests that
// set them beside astropy.
#include "dn_probes/distance.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const double Om = std::strtod(argv[1], nullptr);
    std::vector<double> z;
    double value = 0.0;
    while (std::scanf("%lf", &value) == 1)
        z.push_back(value);
    const std::vector<double> mu =
        dn_probes::distance_moduli(*dn_probes::flat_lcdm(), {Om, 70.0}, z);
    for (const double m : mu)
        std::printf("%.17g\n", m);
    return 0;
}
