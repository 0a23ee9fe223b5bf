# Portable programs for any Linux (-DDOS_TOOLS_PORTABLE=ON): everything
# linked statically as a position-independent executable (-static-pie),
# so that a program needs no shared library at all, not even the loader,
# and starts without relocating libstdc++ at run time. The hardening of
# cmake/hardening.cmake is kept whole: fortified calls, stack protector,
# full RELRO with immediate binding (done by the program itself at start)
# and PIE. cpack -G TGZ then makes the tarball (cmake/install.cmake)
# dos-data-tools-<version>-linux-<processor>.tar.gz, unpacked and used
# where it lands: bin/, share/man/man1, share/cmake/DosDataTools and a
# README for it (packaging/README.portable).
option(DOS_TOOLS_PORTABLE "Link the programs statically (static PIE) and package them as a tarball for any Linux" OFF)

if(DOS_TOOLS_PORTABLE)
  if(NOT DOS_TOOLS_HARDENED)
    message(FATAL_ERROR "DOS_TOOLS_PORTABLE needs the hardened Linux build (DOS_TOOLS_HARDENING on, no sanitizers)")
  endif()
  # In place of -pie, which CMake adds for PIE: the two cannot both be given
  # in an order that every generator keeps, and -static-pie is PIE already.
  set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -static-pie)
  # The sections of the static C and C++ libraries that nothing uses are
  # left out: a smaller program, and a start about 5 % quicker.
  add_link_options(-Wl,--gc-sections)
endif()
