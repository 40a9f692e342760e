# cmake -DBUILD_DIR=... -DWORK=... -P InstallCheck.cmake
#
# `cmake --install` into WORK/prefix, then: the layout (wrapper, game, the
# whole resource tree with its font a link to the system's, desktop entry,
# icons of the right size), the installed wrapper starting the game headless
# and in a window from elsewhere and through a symlink, a missing font falling
# back with one log line, and an explicit --resources winning over the
# packaged one. The layout comes from the build (packaging/layout.cmake).
cmake_minimum_required(VERSION 3.25)
include(${BUILD_DIR}/packaging/layout.cmake)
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

foreach(exe ${NEKO_BINDIR}/nekomichi ${NEKO_GAMEDIR}/nekomichi)
  execute_process(COMMAND test -x ${prefix}/${exe} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("${exe} is missing or not executable")
  endif()
endforeach()

# The installed resources are the build's packaged tree, file for file, but
# the font's licence: the font itself is the system's.
set(resources ${prefix}/${NEKO_RESOURCEDIR})
file(GLOB_RECURSE built RELATIVE ${BUILD_DIR}/Resources ${BUILD_DIR}/Resources/*)
list(REMOVE_ITEM built fonts/LICENSE-mplus.txt)
file(GLOB_RECURSE installed RELATIVE ${resources} ${resources}/*)
list(SORT built)
list(SORT installed)
if(NOT built)
  fail("the build has no packaged resources in ${BUILD_DIR}/Resources")
endif()
if(NOT built STREQUAL installed)
  fail("installed resources differ from ${BUILD_DIR}/Resources")
endif()
set(font ${resources}/fonts/rounded-mplus-2p-bold.ttf)
if(NOT IS_SYMLINK ${font})
  fail("${font} is a copy, not a link to ${NEKO_FONT_SOURCE}")
endif()
file(READ_SYMLINK ${font} target)
# Outside /usr the link is absolute (a relative one would point into the
# scratch prefix).
if(NOT target STREQUAL NEKO_FONT_SOURCE)
  fail("${font} points at ${target}, not ${NEKO_FONT_SOURCE}")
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
# through a symlink (how launchers and links to the command call it).
set(game ${prefix}/${NEKO_BINDIR}/nekomichi)
file(CREATE_LINK ${game} ${WORK}/elsewhere/nekomichi-link SYMBOLIC)
foreach(launcher ${game} ${WORK}/elsewhere/nekomichi-link)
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
  if(err MATCHES "font")
    fail("${launcher} did not find its font:\n${err}")
  endif()
endforeach()

# In a window (SDL's offscreen video driver: no display needed), with the
# title and its labels drawn. In the sanitizer build LeakSanitizer reports
# allocations at exit from libraries opened at run time for the window
# (unsymbolised, gone by then; the headless runs report none): leaks are
# checked by the headless runs and the soak, not here.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0
                        ${game} --frames 30 --data-dir ${WORK}/data
                WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
if(NOT rc EQUAL 0 OR err MATCHES "font")
  fail("${game} in a window exited with ${rc}:\n${out}${err}")
endif()

# A font link whose file is gone: one log line, then the system font, and the
# game plays on.
file(REMOVE ${font})
file(CREATE_LINK ${WORK}/no-such-font.otf ${font} SYMBOLIC)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
                        ${game} --headless --frames 30 --data-dir ${WORK}/data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
string(REPLACE ";" "," lines "${err}")
string(REGEX MATCHALL "[^\n]*font[^\n]*" font_lines "${lines}")
list(LENGTH font_lines n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1 OR NOT err MATCHES "font '[^']*' not found. using the system font")
  fail("a missing font should fall back with one log line (exit ${rc}, ${n} font lines):\n${err}")
endif()

# A folder given by the player wins over the packaged one.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
                        ${game} --headless --frames 1 --resources ${WORK}/nowhere
                        --data-dir ${WORK}/data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(rc EQUAL 0 OR NOT err MATCHES "resource folder not found: ${WORK}/nowhere")
  fail("--resources was not passed through (exit ${rc}):\n${err}")
endif()
message(STATUS "install check: layout, font link, icons, desktop entry and installed start all fine")
