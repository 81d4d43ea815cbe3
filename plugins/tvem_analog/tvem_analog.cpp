// tvem_analog_v30: an example D_n plug-in for exponent_scanner (the
// interface in dn_plugin.h).
//
// This analog returns 1000 k + r: the D number in the thousands and the
// radius (0 to phi^2) below them.  No built-in D_n value looks like that,
// so a candidate list shows at a glance whether the plug-in was in use.
#include "dn_plugin.h"

DN_PLUGIN_EXPORT double compute_Dn_r(int32_t k, double r, double omega)
{
    (void)omega;  // this analog does not depend on the frequency
    return 1000.0 * static_cast<double>(k) + r;
}
