/*
 * Checks how the report's arguments become an Options value: the JSON and plot switches, the
 * optional plot file and the list of warnings. Each test passes words through read(), which puts a
 * program name in front and calls read_options. Unknown words that begin with a dash only add a
 * warning, in the order given, while an option given twice throws UsageError. The tables compare
 * the warnings in full, so an extra or missing one fails the case.
 */
#include "report_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

report::Options read(std::vector<const char*> args)
{
    // The vector ends with this call, but it holds only pointers to string literals, so a
    // plot_file that points at one of the words stays valid in the returned Options.
    args.insert(args.begin(), "report");
    return report::read_options(static_cast<int>(args.size()), args.data());
}

// A null plot_file means that --plot came without a file or not at all; it is replaced because a
// std::string cannot be built from null.
std::string plot_file(const report::Options& o) { return o.plot_file ? o.plot_file : "(none)"; }

TEST(ReportOptions, OptionLookingWordsThatAreNoOptionAreWarnedAboutAndIgnored)
{
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> warnings;
    };
    // Names match whole and by case: "--JSON", "--json=1" and "-plot" are all unknown. Words with
    // a dash further in, such as "x-y", pass without a warning.
    const Case cases[] = {
        {{}, {}},
        {{"42", "two words", "x-y"}, {}},
        {{"--jsn"}, {"unknown option --jsn ignored"}},
        {{"-v", "42", "--JSON"}, {"unknown option -v ignored", "unknown option --JSON ignored"}},
        {{"--json=1"}, {"unknown option --json=1 ignored"}},
        {{"--plot=a.svg"}, {"unknown option --plot=a.svg ignored"}},
        {{"-plot"}, {"unknown option -plot ignored"}},
        {{"-"}, {"unknown option - ignored"}},
        // The first-argument requests are options of every program.
        {{"extra", "--help", "-h", "--version"}, {}},
    };
    for (const Case& c : cases) {
        const report::Options o = read(c.args);
        EXPECT_FALSE(o.json);
        EXPECT_FALSE(o.plot);
        // The empty case has no args[0] to print.
        EXPECT_EQ(o.warnings, c.warnings) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(ReportOptions, JsonAnywhere)
{
    EXPECT_TRUE(read({"--json"}).json);
    EXPECT_TRUE(read({"x", "--json", "y"}).json);
}

TEST(ReportOptions, PlotTakesTheNextWordUnlessItLooksLikeAnOption)
{
    struct Case {
        std::vector<const char*> args;
        bool json;
        std::string plot_file;
        std::vector<std::string> warnings;
    };
    // A word with a dash is left for the parser, so "--plot --json" sets both switches. A name
    // that does not end in .svg is still used but draws a warning; ".svg/x.svgz" shows that .svg
    // elsewhere in the path does not count.
    const Case cases[] = {
        {{"--plot", "fig.svg", "--json"}, true, "fig.svg", {}},
        {{"--plot", "--json"}, true, "(none)", {}},
        {{"--json", "--plot"}, true, "(none)", {}},
        {{"--plot", "-o", "fig.svg"}, false, "(none)", {"unknown option -o ignored"}},
        {{"--plot", "figure.png"},
         false,
         "figure.png",
         {"figure.png will hold an SVG figure whatever its name says"}},
        {{"--plot", "figure"},
         false,
         "figure",
         {"figure will hold an SVG figure whatever its name says"}},
        {{"--plot", ".svg/x.svgz"},
         false,
         ".svg/x.svgz",
         {".svg/x.svgz will hold an SVG figure whatever its name says"}},
    };
    for (const Case& c : cases) {
        const report::Options o = read(c.args);
        EXPECT_TRUE(o.plot);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(plot_file(o), c.plot_file);
        EXPECT_EQ(o.warnings, c.warnings) << c.args[1];
    }
}

// Each option once, as hubble_fit takes them: a second one is refused
// (it silently won before, and the first file was never written).
TEST(ReportOptions, AnOptionGivenTwiceIsRefused)
{
    // The last case repeats --plot without a file and is refused all the same.
    const std::vector<std::vector<const char*>> cases = {
        {"--json", "a.json", "--json", "b.json"},
        {"--json", "--json", "-"},
        {"--plot", "a.svg", "--plot", "b.SVG"},
        {"--plot", "a.svg", "--plot"},
    };
    for (const auto& args : cases) {
        try {
            read(args);
            ADD_FAILURE() << "accepted " << args[0] << " twice";
        } catch (const dn::cli::UsageError& error) {
            EXPECT_EQ(std::string(error.what()), std::string(args[0]) + " given twice");
        }
    }
}

}  // namespace
