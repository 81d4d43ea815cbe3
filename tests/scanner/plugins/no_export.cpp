// A loadable library that lacks compute_Dn_r: it exports a function of a
// similar name only, so the scanner must keep the library (and release it)
// but go on with the built-in D_n value.
#include "dn_plugin.h"

extern "C" DN_PLUGIN_EXPORT double compute_Dn(int32_t k, double r, double omega)
{
    return static_cast<double>(k) + r + omega;
}
