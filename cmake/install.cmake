# Installation of the suite: every program under bin/ with its own DOS name
# and a lower-case link to it for Unix habits (DATA2SRC and data2src), the
# manual pages under share/man/man1 (compressed, each also under the DOS
# name), the copyright file and changelog under share/doc/dos-data-tools,
# the CMake package that finds the programs and runs them in a build
# (share/cmake/DosDataTools, also written into the build tree), and a
# Debian package of all of it (cpack -G DEB) that lintian accepts.
# Included from the top CMakeLists.txt after the program folders.
include(GNUInstallDirs)

set(dos_tools_package dos-data-tools)
set(dos_tools_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${dos_tools_package})
set(dos_tools_man1dir ${CMAKE_INSTALL_MANDIR}/man1)

# Debian wants manual pages and changelogs compressed with gzip -9n (no
# name, no time stamp, so the same page gives the same bytes).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(dos_tools_compressed_dir ${CMAKE_BINARY_DIR}/compressed)
set(dos_tools_compressed_files "")
function(dos_tools_compress source compressed)
  add_custom_command(OUTPUT ${dos_tools_compressed_dir}/${compressed}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP_EXECUTABLE} -DSOURCE=${source}
            -DCOMPRESSED=${dos_tools_compressed_dir}/${compressed}
            -P ${CMAKE_SOURCE_DIR}/cmake/compress.cmake
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/compress.cmake
    COMMENT "Compressing ${compressed}" VERBATIM)
  set(dos_tools_compressed_files ${dos_tools_compressed_files} ${dos_tools_compressed_dir}/${compressed} PARENT_SCOPE)
endfunction()

# The links are made once in the build tree and installed as links: the
# same program or page under both names, in the package as on a plain
# install. wavestep.1 is a link to the page that WAVETAB and WAVESTEP share.
set(dos_tools_link_dir ${CMAKE_BINARY_DIR}/lower-case-names)
set(dos_tools_page_link_dir ${CMAKE_BINARY_DIR}/page-links)
file(MAKE_DIRECTORY ${dos_tools_link_dir} ${dos_tools_page_link_dir} ${dos_tools_compressed_dir})
foreach(program ${DOS_TOOLS_PROGRAMS})
  string(TOLOWER ${program} lower)
  file(CREATE_LINK ${program} ${dos_tools_link_dir}/${lower} SYMBOLIC)
  install(TARGETS ${program} EXPORT DosDataToolsTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${dos_tools_link_dir}/${lower} DESTINATION ${CMAKE_INSTALL_BINDIR})

  if(IS_SYMLINK ${CMAKE_SOURCE_DIR}/man/${lower}.1)
    file(READ_SYMLINK ${CMAKE_SOURCE_DIR}/man/${lower}.1 shared_page)
    string(REGEX REPLACE "\\.1$" "" page ${shared_page})
    file(CREATE_LINK ${page}.1.gz ${dos_tools_page_link_dir}/${lower}.1.gz SYMBOLIC)
    install(FILES ${dos_tools_page_link_dir}/${lower}.1.gz DESTINATION ${dos_tools_man1dir})
  else()
    set(page ${lower})
    dos_tools_compress(${CMAKE_SOURCE_DIR}/man/${lower}.1 ${lower}.1.gz)
    install(FILES ${dos_tools_compressed_dir}/${lower}.1.gz DESTINATION ${dos_tools_man1dir})
  endif()
  file(CREATE_LINK ${page}.1.gz ${dos_tools_page_link_dir}/${program}.1.gz SYMBOLIC)
  install(FILES ${dos_tools_page_link_dir}/${program}.1.gz DESTINATION ${dos_tools_man1dir})
endforeach()

# The CMake package: find_package(DosDataTools) in a project that uses
# the programs, from an install or from this build tree
# (-DDosDataTools_DIR=<this build tree>).
include(${CMAKE_SOURCE_DIR}/cmake/cmake_package.cmake)
dos_tools_install_cmake_package(${CMAKE_INSTALL_DATADIR}/cmake/DosDataTools)
configure_file(${CMAKE_SOURCE_DIR}/cmake/DosDataToolsConfig.cmake ${CMAKE_BINARY_DIR}/DosDataToolsConfig.cmake COPYONLY)
export(EXPORT DosDataToolsTargets NAMESPACE DosDataTools:: FILE ${CMAKE_BINARY_DIR}/DosDataToolsTargets.cmake)

dos_tools_compress(${CMAKE_SOURCE_DIR}/packaging/changelog changelog.gz)
install(FILES ${dos_tools_compressed_dir}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${dos_tools_docdir})
add_custom_target(compressed_documents ALL DEPENDS ${dos_tools_compressed_files})

# A stripped install (cmake --install --strip, and the package) also loses
# the sections that only tell how the programs were built, as Debian's own
# packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${DOS_TOOLS_PROGRAMS})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${dos_tools_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
# A cross build for arm64 (cmake/aarch64-linux-gnu.cmake) is packaged for
# arm64. dpkg-shlibdeps knows only this system's own libraries (the cross
# root's packages name themselves libc6-arm64-cross and so on), so the
# dependencies are named here: the libraries the programs need (the cross
# objdump's NEEDED lines: libc.so.6 with its loader, libstdc++.so.6,
# libgcc_s.so.1) at the versions that the amd64 package's dpkg-shlibdeps
# finds for the same programs, newest symbol GLIBC_2.34. The arm64 package
# test checks the names against the programs.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
endif()
set(CPACK_STRIP_FILES ON)
# The tarball of the portable programs (cmake/portable.cmake), with its
# README at the top: the same tree as an install, unpacked anywhere.
if(DOS_TOOLS_PORTABLE)
  set(CPACK_PACKAGE_FILE_NAME ${dos_tools_package}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/README.portable DESTINATION . RENAME README)
endif()
# A source package (cpack --config CPackSourceConfig.cmake) leaves out the
# git data and every build directory.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git" "/build/" "/build-[^/]*/")
include(CPack)
