# Installation of the suite: every program under bin/ with its own DOS name
# and a lower-case link to it for Unix habits (DATA2SRC and data2src), the
# manual pages under share/man/man1, and a Debian package of all of it
# (cpack -G DEB). Included from the top CMakeLists.txt after the program
# folders, so that it sees which programs this tree builds.
include(GNUInstallDirs)

set(DOS_TOOLS_PROGRAMS DATA2SRC WAVETAB WAVESTEP HUEDUMP)
if(TARGET TUNECONV)
  list(APPEND DOS_TOOLS_PROGRAMS TUNECONV)
endif()

# The links are made once in the build tree and installed as links: the
# same program under both names, in the package as on a plain install.
set(dos_tools_link_dir ${CMAKE_BINARY_DIR}/lower-case-names)
file(MAKE_DIRECTORY ${dos_tools_link_dir})
foreach(program ${DOS_TOOLS_PROGRAMS})
  string(TOLOWER ${program} lower)
  file(CREATE_LINK ${program} ${dos_tools_link_dir}/${lower} SYMBOLIC)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${dos_tools_link_dir}/${lower} DESTINATION ${CMAKE_INSTALL_BINDIR})
  # wavestep.1 is a link to the page that WAVETAB and WAVESTEP share.
  install(FILES ${CMAKE_SOURCE_DIR}/man/${lower}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dos-data-tools)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_VENDOR "xeVol")
set(CPACK_PACKAGE_CONTACT "xeVol <tools@xevol.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS tools that prepare data for assembly and Turbo Pascal programs")
set(CPACK_PACKAGE_DESCRIPTION
    "Five small command-line tools that behave as their MS-DOS originals, byte
for byte: DATA2SRC turns any data file into an include file, WAVETAB and
WAVESTEP write sine tables, TUNECONV converts AdLib S3M songs into XAT
tune files and HUEDUMP copies the palette of LBM or BBM pictures into
include files. Each is installed under its DOS name and a lower-case one.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The library dependencies (libc6, libstdc++6, libgcc-s1) as dpkg-shlibdeps
# finds them in the built programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# A source package (cpack --config CPackSourceConfig.cmake) leaves out the
# git data and every build directory.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git" "/build/" "/build-[^/]*/")
include(CPack)
