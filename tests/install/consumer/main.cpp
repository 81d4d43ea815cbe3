// dn_model_consumer: evaluates a few values of the installed dn_model library
// and prints them as exact hexadecimal doubles, one per line.  It checks that
// two of them round to the distance moduli the validation reports print at
// z = 0.01 (33.11 and 33.178) and exits with status 1 otherwise.
//
// The same source is built inside the project against the library of the
// build tree; the tests compare the two programs' output byte for byte.
#include <cstdio>
#include <string_view>

#include "dn_model.hpp"

namespace {

int failures = 0;

void value(const char* name, double x) { std::printf("%-44s %a\n", name, x); }

void expect_rounded(const char* name, double x, const char* format, const char* expected)
{
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    if (std::string_view(text) != expected) {
        std::fprintf(stderr, "dn_model_consumer: %s prints as %s, expected %s\n", name, text,
                     expected);
        ++failures;
    }
}

}  // namespace

int main()
{
    namespace first = dn_model::first_edition;
    namespace tuned = dn_model::micro_tuned;
    const first::KrelParams first_params = first::generate_krel_params();
    const tuned::KrelParams tuned_params = tuned::generate_krel_params();

    const double first_mu = first::distance_modulus(0.01, first_params);
    const double tuned_mu = tuned::distance_modulus(0.01, tuned_params);
    value("first_edition::distance_modulus(0.01)", first_mu);
    value("first_edition::distance_modulus(1.5)", first::distance_modulus(1.5, first_params));
    value("first_edition::G_z(2)", first::G_z(2.0, first_params));
    value("micro_tuned::distance_modulus(0.01)", tuned_mu);
    value("micro_tuned::distance_modulus(1.5)", tuned::distance_modulus(1.5, tuned_params));
    value("micro_tuned::H_z(1)", tuned::H_z(1.0, tuned_params));
    value("first_edition::D_n(3, 0.5, 1, 1, 1, 2)", first::D_n(3.0, 0.5, 1.0, 1.0, 1.0, 2.0));
    value("micro_tuned::D_n(3, 0.5, 1, 1, 1, 2)", tuned::D_n(3.0, 0.5, 1.0, 1.0, 1.0, 2.0));
    value("fibonacci_real(10.5)", dn_model::fibonacci_real(10.5));
    std::printf("%-44s %d\n", "prime_at_index(7)", static_cast<int>(dn_model::prime_at_index(7.0)));

    expect_rounded("first_edition::distance_modulus(0.01)", first_mu, "%.2f", "33.11");
    expect_rounded("micro_tuned::distance_modulus(0.01)", tuned_mu, "%.3f", "33.178");
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "dn_model_consumer: cannot write standard output\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
