// The optional D_n plug-in: a shared library exporting, with C linkage,
//
//   double compute_Dn_r(int32_t k, double r, double omega);
//
// whose result replaces the built-in D_n value for the anchor and for every
// point the sweep keeps.  The binding is made once per run, before the anchor
// is read, and released once, after the report.
#pragma once

#include <cstdint>
#include <string>

#include "scanner/platform.hpp"

namespace scanner {

inline constexpr const char* dn_export_name = "compute_Dn_r";

using DnEntry = double (*)(std::int32_t k, double r, double omega);

// The run's plug-in binding.  `entry` is set only while `library` is loaded;
// a library without the export stays loaded (and is released at the end)
// with no entry.
struct DnPlugin {
    platform::SharedLibrary library;
    DnEntry entry = nullptr;
};

// Loads the plug-in library and looks up its export.  Search order for a
// name without a directory part: beside the executable, then the current
// directory, then the system loader's own search; a name with a directory
// part is loaded as given; an empty name loads nothing.  Failures are silent:
// they leave the built-in D_n value in use.
DnPlugin bind_plugin(const std::string& plugin_path);

// Releases the library, if one is held; the entry is cleared with it.
void unbind_plugin(DnPlugin& plugin);

// compute_Dn_r(k, r, omega) when the plug-in's entry is set, else
// dn_builtin(k, r, omega).  The plug-in's result is used unchanged.
double dn_value(const DnPlugin& plugin, std::int32_t k, double r, double omega);

}  // namespace scanner
