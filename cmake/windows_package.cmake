# The Windows package of the suite: a zip (cpack -G ZIP) with the five
# programs under their DOS names (no lower-case copies: the file system
# ignores letter case), the README and each program's manual page as
# plain text, all with CR LF line ends. Included from the top CMakeLists.txt
# after the program folders.

find_program(GROFF_EXECUTABLE groff REQUIRED)  # Debian package groff-base
set(dos_tools_text_pages "")
foreach(program ${DOS_TOOLS_PROGRAMS})
  string(TOLOWER ${program} lower)
  set(page ${CMAKE_BINARY_DIR}/manual-text/${program}.TXT)
  # Plain ASCII without overstriking, so that any code page shows it.
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/manual-text
    COMMAND ${GROFF_EXECUTABLE} -man -Tascii -P-cbou ${CMAKE_SOURCE_DIR}/man/${lower}.1 | sed -e "s/$/\\r/" > ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${lower}.1
    COMMENT "Manual page of ${program} as plain text"
    VERBATIM)
  list(APPEND dos_tools_text_pages ${page})
  # All in one place, where a native build's end-to-end tests find them.
  set_target_properties(${program} PROPERTIES SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/programs)
  install(TARGETS ${program} RUNTIME DESTINATION .)
endforeach()
# The README with CR LF line ends too, so that every editor of Windows
# (an old Notepad included) shows its lines.
set(dos_tools_readme ${CMAKE_BINARY_DIR}/package-text/README.md)
add_custom_command(OUTPUT ${dos_tools_readme}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package-text
  COMMAND sed -e "s/$/\\r/" ${CMAKE_SOURCE_DIR}/README.md > ${dos_tools_readme}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "README with CR LF line ends"
  VERBATIM)
add_custom_target(manual_text_pages ALL DEPENDS ${dos_tools_text_pages} ${dos_tools_readme})
install(FILES ${dos_tools_text_pages} ${dos_tools_readme} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dos-data-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
