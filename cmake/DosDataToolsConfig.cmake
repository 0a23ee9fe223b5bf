# The DOS data tools as a CMake package. find_package(DosDataTools) gives
# the five programs as imported executables (DosDataTools::DATA2SRC,
# DosDataTools::WAVETAB, DosDataTools::WAVESTEP, DosDataTools::TUNECONV,
# DosDataTools::HUEDUMP) and one function per program that adds the custom
# command making its file: the file as OUTPUT, its input and the program
# as DEPENDS, and --yes, so that a rebuild replaces the old file without a
# question.
#
#   dos_data2src(<command> <source-file> <destination-file>)
#   dos_wavetab(<command> <output-file> <entries> <minimum> <maximum>
#               <minimum-difference> <start-angle> <end-angle>)
#   dos_wavestep(<the same as dos_wavetab>)
#   dos_tuneconv(<source> <destination>)
#   dos_huedump(<picture> <first-color> <number-of-colors>)
#
# The parameters are the program's own, in its order (see its manual
# page). A relative input is taken in the current source directory and a
# relative output in the current binary directory; give the absolute path
# of an input that another command of the build makes. HUEDUMP writes the
# palette file beside the picture, named after it with the extension .PAL
# in the letter case of the picture's: a picture outside the current
# binary directory is copied there first, so that the palette file is made
# in the build tree, never in the sources.
#
# Installed with the programs (share/cmake/DosDataTools; cmake/ in the
# Windows zip), and written into the top of a build tree of the suite as
# well, so that -DDosDataTools_DIR=<that build tree> uses its programs
# uninstalled.
include(${CMAKE_CURRENT_LIST_DIR}/DosDataToolsTargets.cmake)

# The words that start `program` in a custom command, in `variable`. The
# programs of the Windows zip (DATA2SRC.EXE ...) run as they are on
# Windows; a build on another host that uses them (a cross build for
# Windows) runs them under its CMAKE_CROSSCOMPILING_EMULATOR, which CMake
# itself puts only before programs built in the project.
function(_dos_data_tools_command variable program)
  set(target DosDataTools::${program})
  get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
  set(location "")
  if(configurations)
    list(GET configurations 0 configuration)
    get_target_property(location ${target} IMPORTED_LOCATION_${configuration})
  endif()
  if(NOT CMAKE_HOST_WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR AND location MATCHES "\\.EXE$")
    set(${variable} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> PARENT_SCOPE)
  else()
    set(${variable} ${target} PARENT_SCOPE)
  endif()
endfunction()

# The programs split their parameters at every blank, as on DOS, so a path
# with a blank or a control character in it cannot be handed to them.
function(_dos_data_tools_check_path function path)
  if(path MATCHES "[ \t\r\n]")
    message(FATAL_ERROR "${function}: \"${path}\" holds a blank, which the program would take as two parameters")
  endif()
endfunction()

# `path` made absolute against `base`, in `variable`.
function(_dos_data_tools_absolute variable path base)
  get_filename_component(absolute "${path}" ABSOLUTE BASE_DIR "${base}")
  set(${variable} "${absolute}" PARENT_SCOPE)
endfunction()

function(_dos_data_tools_expect_count function expected)
  list(LENGTH ARGN given)
  if(NOT given EQUAL expected)
    message(FATAL_ERROR "${function}: ${given} parameters given, ${expected} expected")
  endif()
endfunction()

function(dos_data2src command source destination)
  _dos_data_tools_expect_count(dos_data2src 3 ${ARGV})
  _dos_data_tools_absolute(source "${source}" "${CMAKE_CURRENT_SOURCE_DIR}")
  _dos_data_tools_absolute(destination "${destination}" "${CMAKE_CURRENT_BINARY_DIR}")
  _dos_data_tools_check_path(dos_data2src "${source}")
  _dos_data_tools_check_path(dos_data2src "${destination}")
  _dos_data_tools_command(data2src DATA2SRC)
  add_custom_command(OUTPUT "${destination}"
    COMMAND ${data2src} --yes ${command} "${source}" "${destination}"
    DEPENDS "${source}" DosDataTools::DATA2SRC
    COMMENT "DATA2SRC ${command}: ${destination}"
    VERBATIM)
endfunction()

# WAVETAB and WAVESTEP take the same parameters.
function(_dos_data_tools_sine program function command output)
  _dos_data_tools_absolute(output "${output}" "${CMAKE_CURRENT_BINARY_DIR}")
  _dos_data_tools_check_path(${function} "${output}")
  _dos_data_tools_command(sine ${program})
  add_custom_command(OUTPUT "${output}"
    COMMAND ${sine} --yes ${command} "${output}" ${ARGN}
    DEPENDS DosDataTools::${program}
    COMMENT "${program} ${command}: ${output}"
    VERBATIM)
endfunction()

function(dos_wavetab)
  _dos_data_tools_expect_count(dos_wavetab 8 ${ARGV})
  _dos_data_tools_sine(WAVETAB dos_wavetab ${ARGV})
endfunction()

function(dos_wavestep)
  _dos_data_tools_expect_count(dos_wavestep 8 ${ARGV})
  _dos_data_tools_sine(WAVESTEP dos_wavestep ${ARGV})
endfunction()

function(dos_tuneconv source destination)
  _dos_data_tools_expect_count(dos_tuneconv 2 ${ARGV})
  _dos_data_tools_absolute(source "${source}" "${CMAKE_CURRENT_SOURCE_DIR}")
  _dos_data_tools_absolute(destination "${destination}" "${CMAKE_CURRENT_BINARY_DIR}")
  _dos_data_tools_check_path(dos_tuneconv "${source}")
  _dos_data_tools_check_path(dos_tuneconv "${destination}")
  _dos_data_tools_command(tuneconv TUNECONV)
  add_custom_command(OUTPUT "${destination}"
    COMMAND ${tuneconv} --yes "${source}" "${destination}"
    DEPENDS "${source}" DosDataTools::TUNECONV
    COMMENT "TUNECONV: ${destination}"
    VERBATIM)
endfunction()

# The palette file of `picture` as HUEDUMP names it: the name part (up to
# the last dot), then "." and PAL in the letter case of the picture's
# extension, letter by letter (title.lbm: title.pal, Title.LBM: Title.PAL).
function(_dos_data_tools_palette_name variable picture)
  get_filename_component(name "${picture}" NAME_WLE)
  get_filename_component(extension "${picture}" LAST_EXT)
  set(pal "")
  foreach(at 0 1 2)
    math(EXPR in_extension "${at} + 1")
    string(SUBSTRING "${extension}" ${in_extension} 1 letter)
    string(SUBSTRING "PAL" ${at} 1 upper)
    if(letter MATCHES "[a-z]")
      string(TOLOWER "${upper}" upper)
    endif()
    string(APPEND pal "${upper}")
  endforeach()
  set(${variable} "${name}.${pal}" PARENT_SCOPE)
endfunction()

function(dos_huedump picture first_color number_of_colors)
  _dos_data_tools_expect_count(dos_huedump 3 ${ARGV})
  _dos_data_tools_absolute(picture "${picture}" "${CMAKE_CURRENT_SOURCE_DIR}")
  _dos_data_tools_check_path(dos_huedump "${picture}")
  get_filename_component(file "${picture}" NAME)
  get_filename_component(extension "${picture}" LAST_EXT)
  string(TOUPPER "${extension}" extension)
  if(file MATCHES "[*?]" OR NOT extension MATCHES "^\\.(LBM|BBM)$")
    message(FATAL_ERROR "dos_huedump: \"${picture}\" is not one picture named *.LBM or *.BBM")
  endif()
  get_filename_component(dir "${picture}" DIRECTORY)
  set(copy "")
  if(NOT dir STREQUAL CMAKE_CURRENT_BINARY_DIR)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
    set(copy COMMAND ${CMAKE_COMMAND} -E copy "${picture}" "${dir}/${file}" BYPRODUCTS "${dir}/${file}")
  endif()
  _dos_data_tools_palette_name(palette "${file}")
  _dos_data_tools_command(huedump HUEDUMP)
  # Run beside the picture, so that HUEDUMP's line in the build's output
  # names the files without their directory.
  add_custom_command(OUTPUT "${dir}/${palette}"
    ${copy}
    COMMAND ${huedump} --yes "${file}" ${first_color} ${number_of_colors}
    DEPENDS "${picture}" DosDataTools::HUEDUMP
    WORKING_DIRECTORY "${dir}"
    COMMENT "HUEDUMP: ${dir}/${palette}"
    VERBATIM)
endfunction()
