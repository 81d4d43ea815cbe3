// A loadable library that lacks compute_Dn_r: it exports a function of a
// similar name only, so the scanner must keep the library (and release it)
// but go on with the built-in D_n value.
#include <cstdint>

#ifdef _WIN32
#define DN_TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define DN_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

DN_TEST_EXPORT double compute_Dn(std::int32_t k, double r, double omega)
{
    return static_cast<double>(k) + r + omega;
}
