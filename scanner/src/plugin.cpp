#include "scanner/plugin.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

#include "scanner/lattice.hpp"

namespace scanner {

namespace {

// One search: the library, or the problem and the reason kept for it.
class Search {
public:
    // Tries one file; true when it loaded.
    bool attempt(const std::string& file_name, bool must_exist)
    {
        if (must_exist && !platform::file_exists(file_name))
            return false;
        std::string reason;
        library_ = platform::SharedLibrary::load(file_name, &reason);
        if (library_.loaded())
            return true;
        const bool found = platform::file_exists(file_name);
        if (found && !found_) {
            found_ = true;
            reason_ = reason;  // the first file found that would not load
        } else if (!found_) {
            reason_ = reason;
        }
        return false;
    }

    platform::SharedLibrary& library() { return library_; }
    PluginProblem problem() const
    {
        return found_ ? PluginProblem::unloadable : PluginProblem::not_found;
    }
    const std::string& reason() const { return reason_; }

private:
    platform::SharedLibrary library_;
    bool found_ = false;
    std::string reason_;
};

void load_by_search(const std::string& name, Search& search)
{
    if (platform::has_directory_part(name)) {
        search.attempt(name, false);
        return;
    }
    const std::string beside_executable = platform::executable_directory();
    if (!beside_executable.empty() && search.attempt(beside_executable + name, true))
        return;
    // The POSIX loader does not look in the current directory for a bare name.
    if (search.attempt(platform::in_current_directory(name), true))
        return;
    search.attempt(name, false);
}

}  // namespace

DnPlugin bind_plugin(const std::string& plugin_path)
{
    DnPlugin plugin;
    if (plugin_path.empty())
        return plugin;
    Search search;
    load_by_search(plugin_path, search);
    plugin.library = std::move(search.library());
    if (!plugin.library.loaded()) {
        // A name with a directory part that names nothing is not found either.
        plugin.problem = search.problem();
        plugin.reason = search.reason();
        return plugin;
    }
    plugin.entry = reinterpret_cast<DnEntry>(plugin.library.find(dn_export_name, &plugin.reason));
    if (plugin.entry == nullptr)
        plugin.problem = PluginProblem::no_export;
    return plugin;
}

std::string plugin_failure_message(const std::string& plugin_path, const DnPlugin& plugin)
{
    const std::string name = "\"" + plugin_path + "\"";
    if (plugin.problem == PluginProblem::no_export)
        return "plug-in " + name + " has no export " + dn_export_name + ": " + plugin.reason;
    return "cannot load plug-in " + name + ": " + plugin.reason;
}

void unbind_plugin(DnPlugin& plugin)
{
    plugin.entry = nullptr;
    plugin.library.release();
}

double dn_value(const DnPlugin& plugin, std::int32_t k, double r, double omega)
{
    if (plugin.entry == nullptr)
        return dn_builtin(k, r, omega);
    // An exception the plug-in throws is turned into one of ours here, while
    // the library that made it is still loaded: its type and its text may
    // live in the library, which the unwinding releases.
    try {
        return plugin.entry(k, r, omega);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("the plug-in's ") + dn_export_name +
                                 " threw: " + error.what());
    } catch (...) {
        throw std::runtime_error(std::string("the plug-in's ") + dn_export_name +
                                 " threw an exception of an unknown type");
    }
}

}  // namespace scanner
