// The optional D_n plug-in: a shared library exporting compute_Dn_r
// (dn_plugin.h), whose result replaces the built-in D_n value for the anchor and for every
// point the sweep keeps.  The binding is made once per run, before the anchor
// is read, and released once, after the report.
#pragma once

#include <cstdint>
#include <string>

#include "dn_plugin.h"
#include "scanner/platform.hpp"

namespace scanner {

inline constexpr const char* dn_export_name = DN_PLUGIN_ENTRY_NAME;

using DnEntry = dn_compute_Dn_r_function*;

// Why a plug-in that was asked for gives no entry.
enum class PluginProblem {
    none,        // bound, or no plug-in asked for (an empty name)
    not_found,   // no file of that name in the places searched
    unloadable,  // a file was found, or the name has a directory part, but it does not load
    no_export,   // loaded, without the export compute_Dn_r
};

// The run's plug-in binding.  `entry` is set only while `library` is loaded;
// a library without the export stays loaded (and is released at the end)
// with no entry.
struct DnPlugin {
    platform::SharedLibrary library;
    DnEntry entry = nullptr;
    PluginProblem problem = PluginProblem::none;
    std::string reason;  // the loader's reason when problem is not none
};

// Loads the plug-in library and looks up its export.  Search order for a
// name without a directory part: beside the executable, then the current
// directory, then the system loader's own search (the first that loads
// wins); a name with a directory part is loaded as given; an empty name
// loads nothing.  A failure leaves the built-in D_n value in use and is
// described by problem and reason: the reason of the first file found that
// would not load, else the system loader's reason for the last attempt.
// Whether it is an error is the caller's decision (plugin_failure_message).
DnPlugin bind_plugin(const std::string& plugin_path);

// The text after "exponent_scanner: " for a plug-in that was asked for and
// gives no entry, naming the file and the loader's reason, e.g.
//   cannot load plug-in "plugins/x.so": <reason>
//   plug-in "plugins/x.so" has no export compute_Dn_r: <reason>
std::string plugin_failure_message(const std::string& plugin_path, const DnPlugin& plugin);

// Releases the library, if one is held; the entry is cleared with it.
void unbind_plugin(DnPlugin& plugin);

// compute_Dn_r(k, r, omega) when the plug-in's entry is set, else
// dn_builtin(k, r, omega).  The plug-in's result is used unchanged.  An
// exception from the plug-in becomes a std::runtime_error with its text,
// which ends the run in the catch-all (status 2), the temporary files
// removed and the library released on the way.
double dn_value(const DnPlugin& plugin, std::int32_t k, double r, double omega);

}  // namespace scanner
