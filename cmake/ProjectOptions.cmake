# Compiler settings shared by every target of the project.
#
# The printed reports compare computed numbers with stored ones at three to
# six decimals, so floating-point expressions must be evaluated exactly in the
# order written: no contraction into fused multiply-adds and never
# -ffast-math.

add_library(dn_project_options INTERFACE)
target_compile_options(dn_project_options INTERFACE
  -Wall -Wextra -Wpedantic
  -Werror=format
  -ffp-contract=off
)

if(DN_SANITIZE)
  target_compile_options(dn_project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(dn_project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Link a target against the shared settings.  They belong to this build
# only: an installed static library does not pass them on to its users.
function(dn_use_project_options target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:dn_project_options>)
endfunction()

# How the programs link on Linux (the Windows build links everything
# statically already).  A report run is a few milliseconds, and the dynamic
# loader took a good part of that: resolving libstdc++'s symbols, mapping
# and relocating the C library.  So the two reports, which load nothing at
# run time, link fully statically (STANDALONE); the scanner, which loads
# plug-ins with dlopen, and mersenne_digits carry only the C++ runtime and
# load the C library dynamically.  A program that loads plug-ins
# (LOADS_PLUGINS) keeps the unwinder shared (libgcc_s): an exception a
# plug-in throws is unwound by the plug-in's libgcc_s through the program's
# frames, and a second, static copy in the program aborts that unwinding
# instead of reaching the program's catch-all.  Not with the sanitizers,
# which bring their own runtime.  On Windows x64 the system unwinds (SEH):
# it finds each frame in its own module's tables and calls that module's
# personality routine, so a plug-in with a static C++ runtime of its own
# throws through the static program too (tests/robustness, plugin_throws).
function(dn_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STANDALONE;LOADS_PLUGINS" "" "")
  dn_use_project_options(${target})
  if(WIN32 OR DN_SANITIZE)
    return()
  endif()
  if(arg_STANDALONE)
    target_link_options(${target} PRIVATE -static)
  elseif(arg_LOADS_PLUGINS)
    target_link_options(${target} PRIVATE -static-libstdc++ -shared-libgcc)
  else()
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
