#include "report_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

report::Options read(std::vector<const char*> args)
{
    args.insert(args.begin(), "report");
    return report::read_options(static_cast<int>(args.size()), args.data());
}

TEST(ReportOptions, NoneOrOthersMeanTheTextReport)
{
    for (const std::vector<const char*>& args :
         std::vector<std::vector<const char*>>{{},
                                               {"-v", "42", "two words"},
                                               {"--JSON"},
                                               {"--json=1"},
                                               {"--plot=a.svg"},
                                               {"-plot"}}) {
        const report::Options o = read(args);
        EXPECT_FALSE(o.json);
        EXPECT_FALSE(o.plot);
    }
}

TEST(ReportOptions, JsonAnywhere)
{
    EXPECT_TRUE(read({"--json"}).json);
    EXPECT_TRUE(read({"x", "--json", "y"}).json);
}

TEST(ReportOptions, PlotTakesTheNextArgumentWhateverItIs)
{
    const report::Options a = read({"--plot", "fig.svg", "--json"});
    EXPECT_TRUE(a.plot);
    EXPECT_TRUE(a.json);
    EXPECT_EQ(std::string(a.plot_file), "fig.svg");

    const report::Options b = read({"--plot", "--json"});
    EXPECT_TRUE(b.plot);
    EXPECT_FALSE(b.json);
    EXPECT_EQ(std::string(b.plot_file), "--json");

    const report::Options c = read({"--plot", "a.svg", "--plot", "b.svg"});
    EXPECT_EQ(std::string(c.plot_file), "b.svg");
}

TEST(ReportOptions, PlotAtTheEndHasNoFileName)
{
    const report::Options o = read({"--json", "--plot"});
    EXPECT_TRUE(o.plot);
    EXPECT_EQ(o.plot_file, nullptr);
    EXPECT_EQ(read({"--plot", "a.svg", "--plot"}).plot_file, nullptr);
}

}  // namespace
