# The CMake package of the programs, find_package(DosDataTools): the
# imported programs (found from where the package's files lie, so the tree
# may be unpacked anywhere), the package's version and the functions of
# cmake/DosDataToolsConfig.cmake. Included by cmake/install.cmake and
# cmake/windows_package.cmake once their programs are installed with
# EXPORT DosDataToolsTargets.
include(CMakePackageConfigHelpers)

# Installs the package's files into `destination`.
function(dos_tools_install_cmake_package destination)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/DosDataToolsConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(EXPORT DosDataToolsTargets NAMESPACE DosDataTools:: DESTINATION ${destination})
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/DosDataToolsConfig.cmake ${CMAKE_BINARY_DIR}/DosDataToolsConfigVersion.cmake
          DESTINATION ${destination})
endfunction()
