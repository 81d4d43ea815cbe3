// A shared object built from the installed static archives, as a binding
// to another language would be: it links only when the archives hold
// position-independent code.
#include "dn_model.hpp"

extern "C" double dn_shared_distance_modulus(double z)
{
    return dn_model::first_edition::distance_modulus(
        z, dn_model::first_edition::generate_krel_params());
}
