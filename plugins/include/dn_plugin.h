/* The interface of a D_n plug-in for exponent_scanner, in C so that a
 * plug-in can be written in any language with C linkage.
 *
 * A plug-in is a shared library (a DLL on Windows) that exports
 *
 *   double compute_Dn_r(int32_t k, double r, double omega);
 *
 * called with a lattice point's D number k (1 to 8), its radius r and its
 * frequency omega, once for the anchor and once for every swept point on the
 * anchor's D index.  Its result replaces the built-in D_n value unchanged.
 *
 * A plug-in defines the function with DN_PLUGIN_EXPORT in front:
 *
 *   #include "dn_plugin.h"
 *   DN_PLUGIN_EXPORT double compute_Dn_r(int32_t k, double r, double omega) { ... }
 */
#ifndef DN_PLUGIN_H
#define DN_PLUGIN_H

#include <stdint.h>

#ifdef _WIN32
#define DN_PLUGIN_EXPORT __declspec(dllexport)
#else
#define DN_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

/* The name the scanner looks the entry up by. */
#define DN_PLUGIN_ENTRY_NAME "compute_Dn_r"

#ifdef __cplusplus
extern "C" {
#endif

typedef double dn_compute_Dn_r_function(int32_t k, double r, double omega);

DN_PLUGIN_EXPORT dn_compute_Dn_r_function compute_Dn_r;

#ifdef __cplusplus
}
#endif

#endif /* DN_PLUGIN_H */
