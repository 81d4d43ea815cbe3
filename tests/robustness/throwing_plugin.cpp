// A D_n plug-in written in C++ whose export throws, as a plug-in with a bug
// would: the scanner must end in its catch-all, not abort.
#include <stdexcept>

#include "dn_plugin.h"

extern "C" DN_PLUGIN_EXPORT double compute_Dn_r(int32_t, double, double)
{
    throw std::runtime_error("the test plug-in fails");
}
