// tvem_analog_v30: an example D_n plug-in for exponent_scanner.
//
// The scanner calls compute_Dn_r once for its anchor and once for every swept
// point on the anchor's D index, with k = the point's D number (1 to 8),
// r = its lattice radius and omega = its frequency, and uses the result as
// the point's D_n value exactly as returned.
//
// This analog returns 1000 k + r: the D number in the thousands and the
// radius (0 to phi^2) below them.  No built-in D_n value looks like that,
// so a candidate list shows at a glance whether the plug-in was in use.
#include <cstdint>

#ifdef _WIN32
#define TVEM_EXPORT extern "C" __declspec(dllexport)
#else
#define TVEM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

TVEM_EXPORT double compute_Dn_r(std::int32_t k, double r, double omega)
{
    (void)omega;  // this analog does not depend on the frequency
    return 1000.0 * static_cast<double>(k) + r;
}
