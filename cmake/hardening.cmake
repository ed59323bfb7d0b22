# Debian's hardening flags for every target of a Linux build: what
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives (stack
# protector, fortified libc calls, format checks, read-only relocations bound
# at start), so the programs we install and the ones we test are built alike.
# Only the hardening flags are taken: the build type keeps deciding -O and -g,
# and the file-prefix map of dpkg-buildflags would name the folder it ran in.
# Where dpkg-buildflags is missing (a non-Debian system), the same flags as
# Debian 12 gives are used. Position-independent executables are GCC's
# default on Debian and are asked for here as well.
#
# Left out: Windows builds (MinGW's stack protector needs a library of its
# own and PE has no RELRO) and the libFuzzer build, whose sanitizers intercept
# the very libc calls that _FORTIFY_SOURCE replaces.

set(JLZ_HARDENING_FLAGS_FALLBACK
  "-fstack-protector-strong -Wformat -Werror=format-security"  # CXXFLAGS
  "-Wdate-time -D_FORTIFY_SOURCE=2"                           # CPPFLAGS
  "-Wl,-z,relro -Wl,-z,now")                                  # LDFLAGS

# The hardening part of one dpkg-buildflags variable, as a list.
function(jlz_debian_flags variable out)
  find_program(JLZ_DPKG_BUILDFLAGS dpkg-buildflags)
  if(JLZ_DPKG_BUILDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${JLZ_DPKG_BUILDFLAGS} --get ${variable}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  endif()
  if(NOT JLZ_DPKG_BUILDFLAGS OR failed)
    if(variable STREQUAL "CXXFLAGS")
      list(GET JLZ_HARDENING_FLAGS_FALLBACK 0 flags)
    elseif(variable STREQUAL "CPPFLAGS")
      list(GET JLZ_HARDENING_FLAGS_FALLBACK 1 flags)
    else()
      list(GET JLZ_HARDENING_FLAGS_FALLBACK 2 flags)
    endif()
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(kept)
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-D_FORTIFY_SOURCE|-Wformat|-Werror=format-security|-Wdate-time|-Wl,-z,)")
      list(APPEND kept ${flag})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

if(WIN32 OR JLZ_FUZZ)
  set(JLZ_HARDENING_DEFAULT OFF)
else()
  set(JLZ_HARDENING_DEFAULT ON)
endif()
option(JLZ_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ${JLZ_HARDENING_DEFAULT})

if(JLZ_HARDENING)
  jlz_debian_flags(CXXFLAGS jlz_hardening_cxx)
  jlz_debian_flags(CPPFLAGS jlz_hardening_cpp)
  jlz_debian_flags(LDFLAGS jlz_hardening_ld)
  # glibc fortifies only optimised code and warns on every file of a build
  # without optimisation (Debug, the sanitizer build, no build type).
  set(jlz_hardening_defs)
  foreach(flag IN LISTS jlz_hardening_cpp)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      list(APPEND jlz_hardening_defs "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
    else()
      list(APPEND jlz_hardening_defs ${flag})
    endif()
  endforeach()
  add_compile_options(${jlz_hardening_cxx} ${jlz_hardening_defs})
  add_link_options(${jlz_hardening_ld})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  message(STATUS "Hardening flags: ${jlz_hardening_cxx} ${jlz_hardening_cpp} ${jlz_hardening_ld}")
endif()
