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

# The programs carry the C++ runtime inside them on Linux (the Windows build
# links everything statically already): a report run is a few milliseconds,
# and resolving libstdc++'s symbols at start-up took a fifth of that.  They
# still load the C library dynamically, so plug-ins load as before.  Not
# with the sanitizers, which bring their own runtime.
function(dn_program target)
  dn_use_project_options(${target})
  if(NOT WIN32 AND NOT DN_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
