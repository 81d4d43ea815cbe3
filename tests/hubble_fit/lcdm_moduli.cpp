// Prints flat LCDM's distance modulus, comoving distance D_M (Mpc) and
// H(z) (km/s/Mpc), H0 = 70, for Om = argv[1] at each redshift read from
// standard input, one line "%.17g %.17g %.17g" a redshift, for the tests
// that set them beside astropy.
#include "dn_probes/distance.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes/bao.hpp"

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
    const auto model = dn_probes::flat_lcdm();
    const std::vector<double> values{Om, 70.0};
    const std::vector<double> mu = dn_probes::distance_moduli(*model, values, z);
    // D_M as the BAO probe takes it: one DM row a redshift.
    dn_probes::BaoData rows;
    rows.z = z;
    rows.value.assign(z.size(), 1.0);
    rows.quantity.assign(z.size(), dn_probes::BaoQuantity::DM);
    rows.covariance = Eigen::MatrixXd::Identity(static_cast<Eigen::Index>(z.size()),
                                                static_cast<Eigen::Index>(z.size()));
    const std::vector<double> D_M = dn_probes::BaoProbe(rows).distances(*model, values);
    std::vector<double> H;
    model->hubble_rate(values, z, H);
    for (std::size_t i = 0; i < z.size(); ++i)
        std::printf("%.17g %.17g %.17g\n", mu[i], D_M[i], H[i]);
    return 0;
}
