// DN_PRINTF_FORMAT(format_index, first_argument_index): lets the compiler
// check the arguments of a printf-style function against its format.
//
// MinGW-w64 compiles C++ with its own ANSI printf (the glibc conventions:
// %zu, %llu, %Lf), and its <_mingw.h> names the matching archetype in
// __MINGW_PRINTF_FORMAT (gnu_printf); plain "printf" there would check
// against the system runtime's older conventions instead.  Counting starts
// at 1, and the implicit `this` of a member function is argument 1.
#pragma once

#include <cstdio>  // defines __MINGW_PRINTF_FORMAT on MinGW-w64

#if defined(__MINGW_PRINTF_FORMAT)
#define DN_PRINTF_FORMAT(format_index, first_argument_index) \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument_index)))
#elif defined(__GNUC__)
#define DN_PRINTF_FORMAT(format_index, first_argument_index) \
    __attribute__((format(printf, format_index, first_argument_index)))
#else
#define DN_PRINTF_FORMAT(format_index, first_argument_index)
#endif
