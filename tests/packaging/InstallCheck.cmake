# cmake -DBUILD_DIR=... -DWORK=... -P InstallCheck.cmake
#
# `cmake --install` into WORK/prefix, then: the layout (wrapper, game, the
# whole resource tree, desktop entry, icons of the right size), the installed
# wrapper starting the game headless from elsewhere and through a symlink, and
# an explicit --resources winning over the packaged one.
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/elsewhere)

macro(fail)
  message(FATAL_ERROR "install check: " ${ARGN})
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}): ${err}")
endif()

foreach(exe bin/nekomichi lib/nekomichi/nekomichi)
  execute_process(COMMAND test -x ${prefix}/${exe} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("${exe} is missing or not executable")
  endif()
endforeach()

# The installed resources are the build's packaged tree, file for file.
file(GLOB_RECURSE built RELATIVE ${BUILD_DIR}/Resources ${BUILD_DIR}/Resources/*)
file(GLOB_RECURSE installed RELATIVE ${prefix}/share/nekomichi/Resources ${prefix}/share/nekomichi/Resources/*)
list(SORT built)
list(SORT installed)
if(NOT built)
  fail("the build has no packaged resources in ${BUILD_DIR}/Resources")
endif()
if(NOT built STREQUAL installed)
  fail("installed resources differ from ${BUILD_DIR}/Resources")
endif()

# Icons: PNG files whose header gives the size they are installed as.
foreach(size 256 64)
  set(png ${prefix}/share/icons/hicolor/${size}x${size}/apps/nekomichi.png)
  if(NOT EXISTS ${png})
    fail("icon ${png} missing")
  endif()
  file(READ ${png} sig LIMIT 8 HEX)
  file(READ ${png} ihdr OFFSET 16 LIMIT 8 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${want}" 2 -1 want)
  string(LENGTH "${want}" n)
  math(EXPR pad "8 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(want "${zeros}${want}")
  if(NOT sig STREQUAL "89504e470d0a1a0a" OR NOT ihdr STREQUAL "${want}${want}")
    fail("icon ${png} is not a ${size} x ${size} PNG (header ${sig}, size ${ihdr})")
  endif()
endforeach()

set(desktop ${prefix}/share/applications/nekomichi.desktop)
if(NOT EXISTS ${desktop})
  fail("desktop entry missing")
endif()
file(STRINGS ${desktop} lines)
foreach(want "Exec=nekomichi" "Icon=nekomichi" "Type=Application")
  if(NOT want IN_LIST lines)
    fail("desktop entry lacks '${want}'")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("desktop-file-validate: ${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not installed; desktop entry checked by hand only")
endif()

# Start the installed game headless, from another folder, directly and
# through a symlink (how launchers and /usr/games links call it).
file(CREATE_LINK ${prefix}/bin/nekomichi ${WORK}/elsewhere/nekomichi-link SYMBOLIC)
foreach(launcher ${prefix}/bin/nekomichi ${WORK}/elsewhere/nekomichi-link)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
                          ${launcher} --headless --frames 30 --data-dir ${WORK}/data
                  WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 120)
  if(NOT rc EQUAL 0)
    fail("${launcher} --headless --frames 30 exited with ${rc}:\n${out}${err}")
  endif()
  if(err MATCHES "resource folder not found")
    fail("${launcher} did not find its resources:\n${err}")
  endif()
endforeach()

# A folder given by the player wins over the packaged one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
                        ${prefix}/bin/nekomichi --headless --frames 1 --resources ${WORK}/nowhere
                        --data-dir ${WORK}/data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(rc EQUAL 0 OR NOT err MATCHES "resource folder not found: ${WORK}/nowhere")
  fail("--resources was not passed through (exit ${rc}):\n${err}")
endif()
message(STATUS "install check: layout, icons, desktop entry and installed start all fine")
