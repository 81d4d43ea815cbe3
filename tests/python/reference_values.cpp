// The C++ library's values for the Python package's tests.  Reads lines
//
//   NAME ARG...
//
// from standard input (arguments as strtod reads them: decimal, hexadecimal
// floats, nan, inf) and writes, per line, the function's results as
// hexadecimal floats separated by spaces.  NAME is one of the table below;
// the z functions take z and then the record's fields in order,
// linear_regression takes x[0..n-1] and then y[0..n-1].
#include "dn_model.hpp"
#include "portable_math.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fe = dn_model::first_edition;
namespace mt = dn_model::micro_tuned;

using Args = std::vector<double>;
using Results = std::vector<double>;

// a[0] is z and the record's ten fields follow, so a line needs eleven numbers. at() throws on a
// shorter line instead of reading past the end; further numbers are ignored.
fe::KrelParams first_record(const Args& a)
{
    return {a.at(1), a.at(2), a.at(3), a.at(4), a.at(5),
            a.at(6), a.at(7), a.at(8), a.at(9), a.at(10)};
}

// Fourteen fields follow z here, so a line needs fifteen numbers.
mt::KrelParams micro_record(const Args& a)
{
    return {a.at(1), a.at(2), a.at(3),  a.at(4),  a.at(5),  a.at(6),  a.at(7),
            a.at(8), a.at(9), a.at(10), a.at(11), a.at(12), a.at(13), a.at(14)};
}

// Result is deduced from the function passed in, so the two editions can each return their own
// type as long as it has these four members.
template <typename Result>
Results regression(Result (*fit)(const double*, const double*, int), const Args& a)
{
    // The first half of the numbers is x and the second half is y: six numbers give n = 3, with x
    // in a[0..2] and y in a[3..5]. With an odd count the last number is not used.
    const int n = static_cast<int>(a.size() / 2);
    const Result r = fit(a.data(), a.data() + n, n);
    return {r.slope, r.intercept, r.r_squared, r.std_err};
}

// std::function gives every row the same type, though the functions behind the rows take different
// numbers of arguments.
struct Entry {
    const char* name;
    std::function<Results(const Args&)> evaluate;
};

// #f makes the row's name from the same token that is called, so FIRST_Z(H_z) answers to
// "first_edition.H_z" and the two cannot drift apart.
#define FIRST_Z(f)                                                                 \
    {                                                                              \
        "first_edition." #f,                                                       \
            [](const Args& a) { return Results{fe::f(a.at(0), first_record(a))}; } \
    }
#define MICRO_Z(f)                                                                                \
    {                                                                                             \
        "micro_tuned." #f, [](const Args& a) { return Results{mt::f(a.at(0), micro_record(a))}; } \
    }
// The label is given separately because it differs from the function's name, as in "cr.exp" for
// exp_cr.
#define UNARY(label, f)                                          \
    {                                                            \
        label, [](const Args& a) { return Results{f(a.at(0))}; } \
    }

// Names must be unique, since find stops at the first match. Results that are not doubles are cast
// because the braces of Results reject a narrowing conversion.
const std::vector<Entry> table = {
    FIRST_Z(Omega_z),
    FIRST_Z(s_z),
    FIRST_Z(G_z),
    FIRST_Z(c_z),
    FIRST_Z(H_z),
    FIRST_Z(luminosity_distance),
    FIRST_Z(distance_modulus),
    MICRO_Z(Omega_z),
    MICRO_Z(s_z),
    MICRO_Z(G_z),
    MICRO_Z(c_z),
    MICRO_Z(H_z),
    MICRO_Z(integrand),
    MICRO_Z(luminosity_distance),
    MICRO_Z(distance_modulus),
    {"first_edition.D_n",
     [](const Args& a) {
         return Results{fe::D_n(a.at(0), a.at(1), a.at(2), a.at(3), a.at(4), a.at(5))};
     }},
    {"micro_tuned.D_n",
     [](const Args& a) {
         return Results{mt::D_n(a.at(0), a.at(1), a.at(2), a.at(3), a.at(4), a.at(5))};
     }},
    {"first_edition.prime_product_index",
     [](const Args& a) { return Results{fe::prime_product_index(a.at(0), a.at(1))}; }},
    {"micro_tuned.prime_product_index",
     [](const Args& a) { return Results{static_cast<double>(mt::prime_product_index(a.at(0)))}; }},
    {"first_edition.linear_regression",
     [](const Args& a) { return regression(&fe::linear_regression, a); }},
    {"micro_tuned.linear_regression",
     [](const Args& a) { return regression(&mt::linear_regression, a); }},
    UNARY("fibonacci_real", dn_model::fibonacci_real),
    UNARY("a_of_z", dn_model::a_of_z),
    {"prime_at_index",
     [](const Args& a) { return Results{static_cast<double>(dn_model::prime_at_index(a.at(0)))}; }},
    UNARY("cr.exp", portable_math::exp_cr),
    UNARY("cr.log", portable_math::log_cr),
    UNARY("cr.log10", portable_math::log10_cr),
    UNARY("cr.sin", portable_math::sin_cr),
    UNARY("cr.cos", portable_math::cos_cr),
    {"cr.pow", [](const Args& a) { return Results{portable_math::pow_cr(a.at(0), a.at(1))}; }},
};

// The comparison is by content, as one side is a std::string. The table is const, so the returned
// pointer stays valid for the whole run; an unknown name gives nullptr.
const Entry* find(const std::string& name)
{
    for (const auto& entry : table) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Each line is answered before the next is read, in input order, so a caller can pair results with
// requests by position. The first unknown name ends the run with status 1.
int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        // An empty line leaves the name empty, which matches no row and so counts as unknown.
        std::istringstream words(line);
        std::string name;
        words >> name;
        const Entry* entry = find(name);
        if (entry == nullptr) {
            std::fprintf(stderr, "reference_values: unknown function %s\n", name.c_str());
            return 1;
        }
        Args args;
        // The words are read as text first, because stream extraction into a double cannot be
        // relied on for hexadecimal floats, nan or inf.
        for (std::string word; words >> word;) {
            args.push_back(std::strtod(word.c_str(), nullptr));
        }
        const Results results = entry->evaluate(args);
        for (std::size_t i = 0; i < results.size(); ++i) {
            // %a without a precision writes a double exactly, so no rounding comes between this
            // program and the tests that compare the values.
            std::printf(i == 0 ? "%a" : " %a", results[i]);
        }
        std::printf("\n");
    }
    // Output may still sit in the buffer here, so a failed write can first show up in this flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
