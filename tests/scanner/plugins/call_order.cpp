// A test plug-in whose result depends on the order of the calls: the n-th
// call since dn_test_reset returns 100 + n, so a sweep that called it out of
// order, twice for a point or from two threads at once would rank other
// records.  It also counts the calls made from a thread other than the one
// of the first call.
#include <cstdint>
#include <thread>

#include "dn_plugin.h"

namespace {

std::int64_t calls = 0;
std::thread::id first_thread;
std::int64_t foreign_calls = 0;

}  // namespace

DN_PLUGIN_EXPORT double compute_Dn_r(int32_t, double, double)
{
    if (calls == 0)
        first_thread = std::this_thread::get_id();
    else if (std::this_thread::get_id() != first_thread)
        ++foreign_calls;
    ++calls;
    return 100.0 + static_cast<double>(calls);
}

extern "C" DN_PLUGIN_EXPORT void dn_test_reset()
{
    calls = 0;
    foreign_calls = 0;
}

extern "C" DN_PLUGIN_EXPORT std::int64_t dn_test_foreign_calls() { return foreign_calls; }
