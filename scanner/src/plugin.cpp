#include "scanner/plugin.hpp"

#include <utility>

#include "scanner/lattice.hpp"

namespace scanner {

namespace {

platform::SharedLibrary load_by_search(const std::string& name)
{
    if (platform::has_directory_part(name))
        return platform::SharedLibrary::load(name);
    const std::string beside_executable = platform::executable_directory();
    if (!beside_executable.empty()) {
        platform::SharedLibrary library = platform::SharedLibrary::load(beside_executable + name);
        if (library.loaded())
            return library;
    }
    // The POSIX loader does not look in the current directory for a bare name.
    platform::SharedLibrary library =
        platform::SharedLibrary::load(platform::in_current_directory(name));
    if (library.loaded())
        return library;
    return platform::SharedLibrary::load(name);
}

}  // namespace

DnPlugin bind_plugin(const std::string& plugin_path)
{
    DnPlugin plugin;
    if (plugin_path.empty())
        return plugin;
    plugin.library = load_by_search(plugin_path);
    if (plugin.library.loaded()) {
        plugin.entry = reinterpret_cast<DnEntry>(plugin.library.find(dn_export_name));
    }
    return plugin;
}

void unbind_plugin(DnPlugin& plugin)
{
    plugin.entry = nullptr;
    plugin.library.release();
}

double dn_value(const DnPlugin& plugin, std::int32_t k, double r, double omega)
{
    if (plugin.entry != nullptr)
        return plugin.entry(k, r, omega);
    return dn_builtin(k, r, omega);
}

}  // namespace scanner
