# Hardened programs, as Debian builds its packages: fortified library
# calls, stack protector, full RELRO with immediate binding, and
# position-independent executables (ELF on Linux; other targets have other
# means). Not with the sanitizers, which bring their own checks (and which
# fortified calls would get round). Level 3 of fortifying also checks
# calls whose buffer size the compiler knows only at run time (GCC 12 and
# later; older ones give level 2), each with a call into the C library,
# which is why the writers store their text with copies of a size the
# compiler sees. Every file is built with the same flags. The benchmarks
# (bench/) build the programs as the package does and their baselines
# with this file.
option(DOS_TOOLS_HARDENING "Build with fortified calls, stack protector, full RELRO, bind now and PIE" ON)

# A build with any sanitizer: the fuzz targets' build, or compiler flags
# given from outside that name one. Such a build
# is never fortified, also where the flags from outside (CXXFLAGS, a
# compiler that fortifies by default) would fortify it.
set(dos_tools_given_flags "${CMAKE_CXX_FLAGS}")
foreach(config ${CMAKE_BUILD_TYPE} ${CMAKE_CONFIGURATION_TYPES})
  string(TOUPPER "${config}" config)
  string(APPEND dos_tools_given_flags " ${CMAKE_CXX_FLAGS_${config}}")
endforeach()
set(dos_tools_sanitized OFF)
if(DOS_TOOLS_FUZZ OR dos_tools_given_flags MATCHES "-fsanitize=")
  set(dos_tools_sanitized ON)
  add_compile_options(-U_FORTIFY_SOURCE)
endif()

# DOS_TOOLS_HARDENED: whether this build is hardened, for the package tests.
set(DOS_TOOLS_HARDENED OFF)
if(DOS_TOOLS_HARDENING AND NOT dos_tools_sanitized AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(DOS_TOOLS_HARDENED ON)
  # Fortifying needs the optimizer; a Debug build would only be warned.
  add_compile_options(-fstack-protector-strong
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
