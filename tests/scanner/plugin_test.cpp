// Binding the D_n plug-in: by path, by bare name from the current directory,
// a library without the export, a file that is no library, and the values
// of the test plug-ins passed on unchanged.
//
// The libraries' paths come from the build: DN_EXAMPLE_PLUGIN (1000 k + r),
// DN_NO_EXPORT_PLUGIN and the DN_*_PLUGIN fixed-result libraries.
#include "scanner/plugin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "scanner/lattice.hpp"
#include "test_support.hpp"

namespace {

using scanner::DnPlugin;
using scanner_test::ScratchDirectory;

TEST(Plugin, ExampleByPathSuppliesEveryValueUntilReleased)
{
    DnPlugin plugin = scanner::bind_plugin(DN_EXAMPLE_PLUGIN);
    ASSERT_TRUE(plugin.library.loaded());
    ASSERT_NE(plugin.entry, nullptr);
    EXPECT_EQ(scanner::dn_value(plugin, 3, 0.5, 11.0), 3000.5);
    EXPECT_EQ(scanner::dn_value(plugin, 8, 1.25, -3.0), 8001.25);
    scanner::unbind_plugin(plugin);
    EXPECT_FALSE(plugin.library.loaded());
    EXPECT_EQ(plugin.entry, nullptr);
    EXPECT_EQ(scanner::dn_value(plugin, 3, 0.5, 11.0), scanner::dn_builtin(3, 0.5, 11.0));
    scanner::unbind_plugin(plugin);  // a second release does nothing
}

TEST(Plugin, LibraryWithoutTheExportIsHeldWithoutEntry)
{
    DnPlugin plugin = scanner::bind_plugin(DN_NO_EXPORT_PLUGIN);
    EXPECT_TRUE(plugin.library.loaded());
    EXPECT_EQ(plugin.entry, nullptr);
    EXPECT_EQ(plugin.problem, scanner::PluginProblem::no_export);
    EXPECT_FALSE(plugin.reason.empty());
#ifndef _WIN32
    // dlerror names the missing symbol; Windows says only "Procedure not
    // found", which is why the failure message names the export itself.
    EXPECT_NE(plugin.reason.find("compute_Dn_r"), std::string::npos) << plugin.reason;
#endif
    EXPECT_EQ(scanner::plugin_failure_message("x.so", plugin),
              "plug-in \"x.so\" has no export compute_Dn_r: " + plugin.reason);
    EXPECT_EQ(scanner::dn_value(plugin, 4, 0.7, 4.5), scanner::dn_builtin(4, 0.7, 4.5));
}

// Each failure says whether a file was found, with the loader's reason on
// one line; the built-in value stays in use.
TEST(Plugin, NothingLoadableMeansTheBuiltInValue)
{
    using scanner::PluginProblem;
    ScratchDirectory dir;
    const std::string text_file = dir.write("not_a_library.so", "this is text, not a library\n");
    std::filesystem::create_directory(dir.path() / "directory.so");
    const struct {
        std::string path;
        PluginProblem problem;
    } cases[] = {
        {std::string(), PluginProblem::none},
        {text_file, PluginProblem::unloadable},
        {dir.file("directory.so"), PluginProblem::unloadable},
        {dir.file("missing.so"), PluginProblem::not_found},
        {"no_such_plugin_anywhere.so", PluginProblem::not_found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const DnPlugin plugin = scanner::bind_plugin(c.path);
        EXPECT_FALSE(plugin.library.loaded());
        EXPECT_EQ(plugin.entry, nullptr);
        EXPECT_EQ(plugin.problem, c.problem);
        EXPECT_EQ(plugin.reason.empty(), c.problem == PluginProblem::none) << plugin.reason;
        EXPECT_EQ(plugin.reason.find('\n'), std::string::npos);
        if (c.problem != PluginProblem::none) {
            EXPECT_EQ(scanner::plugin_failure_message(c.path, plugin),
                      "cannot load plug-in \"" + c.path + "\": " + plugin.reason);
        }
        EXPECT_EQ(scanner::dn_value(plugin, 2, 1.5, 2.5), scanner::dn_builtin(2, 1.5, 2.5));
    }
}

// A bare name found in the current directory but unusable: the reason is the
// one for that file, not the system search's "not found".
TEST(Plugin, FoundButUnloadableKeepsTheFilesReason)
{
    ScratchDirectory dir;
    dir.write("broken_dn_plugin.so", "not a library\n");
    scanner_test::WorkingDirectory inside(dir.path());
    const DnPlugin plugin = scanner::bind_plugin("broken_dn_plugin.so");
    EXPECT_EQ(plugin.problem, scanner::PluginProblem::unloadable);
    const DnPlugin absent = scanner::bind_plugin("absent_dn_plugin.so");
    EXPECT_EQ(absent.problem, scanner::PluginProblem::not_found);
    EXPECT_NE(plugin.reason, absent.reason);
}

TEST(Plugin, BareNameIsFoundInTheCurrentDirectory)
{
    ScratchDirectory dir;
    std::filesystem::copy_file(DN_EXAMPLE_PLUGIN, dir.path() / "cwd_dn_plugin.so");
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::copy_file(DN_EXAMPLE_PLUGIN, dir.path() / "sub" / "sub_dn_plugin.so");
    scanner_test::WorkingDirectory inside(dir.path());

    const DnPlugin bare = scanner::bind_plugin("cwd_dn_plugin.so");
    ASSERT_NE(bare.entry, nullptr);
    EXPECT_EQ(bare.problem, scanner::PluginProblem::none);
    EXPECT_EQ(scanner::dn_value(bare, 1, 0.25, 1.0), 1000.25);

    // A name with a directory part is taken as given, relative to the
    // current directory, and is not looked for elsewhere.
    EXPECT_NE(scanner::bind_plugin("sub/sub_dn_plugin.so").entry, nullptr);
    EXPECT_FALSE(scanner::bind_plugin("sub/cwd_dn_plugin.so").library.loaded());
    // A bare name is not looked for in subdirectories.
    EXPECT_FALSE(scanner::bind_plugin("sub_dn_plugin.so").library.loaded());
}

TEST(Plugin, AwkwardResultsArePassedOnUnchanged)
{
    const DnPlugin nan_plugin = scanner::bind_plugin(DN_NAN_PLUGIN);
    ASSERT_NE(nan_plugin.entry, nullptr);
    EXPECT_TRUE(std::isnan(scanner::dn_value(nan_plugin, 1, 1.0, 1.0)));

    const struct {
        const char* path;
        double value;
    } cases[] = {
        {DN_PLUS_INFINITY_PLUGIN, std::numeric_limits<double>::infinity()},
        {DN_MINUS_INFINITY_PLUGIN, -std::numeric_limits<double>::infinity()},
        {DN_NEGATIVE_PLUGIN, -2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const DnPlugin plugin = scanner::bind_plugin(c.path);
        ASSERT_NE(plugin.entry, nullptr);
        EXPECT_EQ(scanner::dn_value(plugin, 7, 0.5, 39.5), c.value);
    }
}

}  // namespace
