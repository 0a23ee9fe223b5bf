# The Windows package of the suite: a zip (cpack -G ZIP) with the five
# programs under their DOS names (no lower-case copies: the file system
# ignores letter case), its own README for Windows (README.TXT) and each
# program's manual page as plain text with the notes for the Windows host,
# all with CR LF line ends; the samples of the README's quick start under
# samples/; and the CMake package under cmake/, which finds the programs
# wherever the zip was unpacked. Included from the top CMakeLists.txt after
# the program folders.

find_program(GROFF_EXECUTABLE groff REQUIRED)  # Debian package groff-base
set(dos_tools_text_pages "")
foreach(program ${DOS_TOOLS_PROGRAMS})
  string(TOLOWER ${program} lower)
  set(page ${CMAKE_BINARY_DIR}/manual-text/${program}.TXT)
  # Plain ASCII without overstriking, so that any code page shows it; the
  # page as it reads on Windows (register windows, see the page's top).
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/manual-text
    COMMAND ${GROFF_EXECUTABLE} -man -Tascii -P-cbou -rwindows=1 ${CMAKE_SOURCE_DIR}/man/${lower}.1 | sed -e "s/$/\\r/" > ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${lower}.1
    COMMENT "Manual page of ${program} as plain text"
    VERBATIM)
  list(APPEND dos_tools_text_pages ${page})
  # All in one place, where a native build's end-to-end tests find them.
  set_target_properties(${program} PROPERTIES SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/programs)
  install(TARGETS ${program} EXPORT DosDataToolsTargets RUNTIME DESTINATION .)
endforeach()
# The README for Windows with CR LF line ends too, so that every editor of
# Windows (an old Notepad included) shows its lines.
set(dos_tools_readme ${CMAKE_BINARY_DIR}/package-text/README.TXT)
add_custom_command(OUTPUT ${dos_tools_readme}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package-text
  COMMAND sed -e "s/$/\\r/" ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt > ${dos_tools_readme}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt
  COMMENT "README.TXT with CR LF line ends"
  VERBATIM)
add_custom_target(manual_text_pages ALL DEPENDS ${dos_tools_text_pages} ${dos_tools_readme})
install(FILES ${dos_tools_text_pages} ${dos_tools_readme} DESTINATION .)
# The input of the README's quick start, as it is in the sources.
install(FILES ${CMAKE_SOURCE_DIR}/samples/logo.bin ${CMAKE_SOURCE_DIR}/samples/tune.s3m
              ${CMAKE_SOURCE_DIR}/samples/title.lbm DESTINATION samples)

# The CMake package: find_package(DosDataTools) finds cmake/ below a folder
# on PATH or in CMAKE_PREFIX_PATH; the imported programs are found from
# where the package file is, so the zip may be unpacked anywhere.
include(${CMAKE_SOURCE_DIR}/cmake/cmake_package.cmake)
dos_tools_install_cmake_package(cmake)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dos-data-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
