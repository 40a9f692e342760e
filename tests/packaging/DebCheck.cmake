# cmake -DBUILD_DIR=... -DWORK=... -P DebCheck.cmake
#
# Builds the .deb with the build's CPack settings (as `cpack -G DEB` does),
# then checks it as a distribution would: lintian without errors and without warnings, the
# control fields (version, maintainer, the fonts-mplus dependency), no font
# file of its own but a link that lands on Debian's, the desktop entry and the
# AppStream file validated, the screenshots the metadata names installed, the
# manual page rendered by man, and the changelog's newest entry naming the
# package's version.
cmake_minimum_required(VERSION 3.25)
include(${BUILD_DIR}/packaging/layout.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

macro(fail)
  message(FATAL_ERROR "deb check: " ${ARGN})
endmacro()

# Without the checkers there is nothing to judge: say so (the test counts as
# skipped) rather than pass. scripts/deps.sh installs them all.
foreach(tool lintian dpkg-deb desktop-file-validate appstreamcli man help2man)
  string(MAKE_C_IDENTIFIER "${tool}" var)
  find_program(${var}_exe ${tool})
  if(NOT ${var}_exe)
    message(STATUS "deb check skipped: ${tool} is not installed (scripts/deps.sh installs it)")
    return()
  endif()
endforeach()

if(NOT NEKO_CHANGELOG_NEWEST STREQUAL NEKO_VERSION)
  fail("packaging/changelog's newest entry is '${NEKO_CHANGELOG_NEWEST}', the project version ${NEKO_VERSION}: "
       "write the release notes of ${NEKO_VERSION}")
endif()

# The package of `cpack -G DEB`, from the build's CPack settings, made of
# what is already built: plain cpack first runs the build's preinstall step,
# and a test must not build (ctest runs it beside the others). The files are
# the install cpack would stage (stripped, DESTDIR under /usr), handed over
# as an installed tree; the contents and control fields come out the same.
set(stage ${WORK}/stage)
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr --strip
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install into ${stage} failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}
                        -D CPACK_INSTALL_CMAKE_PROJECTS= -D "CPACK_INSTALLED_DIRECTORIES=${stage}/usr;usr"
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB deb ${WORK}/nekomichi_${NEKO_VERSION}_*.deb)
if(NOT rc EQUAL 0 OR NOT deb)
  fail("cpack -G DEB failed (${rc}):\n${out}${err}")
endif()

# ---- lintian: no error, no warning; the notes (I:) are explained in the
# README's Installing section ----
execute_process(COMMAND ${lintian_exe} --display-info ${deb}
                RESULT_VARIABLE rc OUTPUT_VARIABLE lintian ERROR_VARIABLE lintian_err)
message(STATUS "lintian ${deb}:\n${lintian}${lintian_err}")
string(REPLACE ";" "," lintian "${lintian}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" bad "${lintian}")
if(bad)
  fail("lintian reports errors or warnings:\n${lintian}${lintian_err}")
endif()
if(lintian_err MATCHES "error")
  fail("lintian did not run through:\n${lintian_err}")
endif()

# ---- control fields ----
foreach(field Version Maintainer Depends Section)
  execute_process(COMMAND ${dpkg_deb_exe} -f ${deb} ${field} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(control_${field} "${value}")
endforeach()
if(NOT control_Version STREQUAL NEKO_VERSION)
  fail("Version is '${control_Version}', the project's ${NEKO_VERSION}")
endif()
if(NOT control_Maintainer STREQUAL NEKO_MAINTAINER)
  fail("Maintainer is '${control_Maintainer}', NEKO_DEB_MAINTAINER says '${NEKO_MAINTAINER}'")
endif()
if(NOT control_Depends MATCHES "(^|, )fonts-mplus(,|$| )")
  fail("Depends lacks fonts-mplus: ${control_Depends}")
endif()
if(NOT control_Section STREQUAL "games")
  fail("Section is '${control_Section}'")
endif()

# ---- contents ----
set(root ${WORK}/root)
execute_process(COMMAND ${dpkg_deb_exe} -x ${deb} ${root} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("dpkg-deb -x failed: ${err}")
endif()
file(GLOB_RECURSE fonts LIST_DIRECTORIES false ${root}/*.ttf ${root}/*.otf ${root}/*.ttc)
foreach(f ${fonts})
  if(NOT IS_SYMLINK ${f})
    fail("the package carries a font file of its own: ${f}")
  endif()
endforeach()
set(font usr/${NEKO_RESOURCEDIR}/fonts/rounded-mplus-2p-bold.ttf)
if(NOT IS_SYMLINK ${root}/${font})
  fail("${font} is missing or not a link")
endif()
file(READ_SYMLINK ${root}/${font} target)
get_filename_component(dir /${font} DIRECTORY)
get_filename_component(landing ${target} ABSOLUTE BASE_DIR ${dir})
if(IS_ABSOLUTE "${target}" OR NOT landing STREQUAL NEKO_FONT_SOURCE)
  fail("${font} -> ${target} should be a relative link landing on ${NEKO_FONT_SOURCE} (lands on ${landing})")
endif()
foreach(f usr/${NEKO_BINDIR}/nekomichi usr/${NEKO_GAMEDIR}/nekomichi usr/${NEKO_DOCDIR}/copyright)
  if(NOT EXISTS ${root}/${f})
    fail("${f} missing from the package")
  endif()
endforeach()
# The unpacked game, with the system's font folder where it would be beside
# it in /usr, starts and finds its font through the package's own link.
get_filename_component(font_dir ${NEKO_FONT_SOURCE} DIRECTORY)
get_filename_component(font_parent ${root}${font_dir} DIRECTORY)
file(MAKE_DIRECTORY ${font_parent})
file(CREATE_LINK ${font_dir} ${root}${font_dir} SYMBOLIC)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
                        ${root}/usr/${NEKO_BINDIR}/nekomichi --headless --frames 30 --data-dir ${WORK}/data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR err MATCHES "font|resource folder not found")
  fail("the unpacked game did not start with its resources and font (exit ${rc}):\n${out}${err}")
endif()

# ---- desktop entry and AppStream ----
set(desktop ${root}/usr/share/applications/nekomichi.desktop)
execute_process(COMMAND ${desktop_file_validate_exe} ${desktop} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error")
  fail("desktop-file-validate ${desktop}:\n${out}")
endif()
file(STRINGS ${desktop} lines ENCODING UTF-8)
foreach(key Name[ja] Name[es] Comment[ja] Comment[es] Keywords Keywords[ja] Keywords[es])
  set(found FALSE)
  foreach(line ${lines})
    string(FIND "${line}" "${key}=" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    fail("desktop entry lacks ${key}")
  endif()
endforeach()

set(metainfo ${root}/usr/${NEKO_METAINFO})
if(NOT EXISTS ${metainfo})
  fail("AppStream metadata ${NEKO_METAINFO} missing")
endif()
execute_process(COMMAND ${appstreamcli_exe} validate --no-net --explain ${metainfo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  fail("appstreamcli validate --no-net:\n${out}")
endif()
file(READ ${metainfo} xml)
if(NOT xml MATCHES "<release version=\"${NEKO_VERSION}\"")
  fail("AppStream releases do not name ${NEKO_VERSION}")
endif()
foreach(shot ${NEKO_SCREENSHOTS})
  set(png ${root}/usr/${NEKO_SCREENSHOTDIR}/${shot}.png)
  if(NOT xml MATCHES "<image[^>]*>[^<]*/${shot}\\.png</image>")
    fail("the AppStream metadata does not name ${shot}.png")
  endif()
  if(NOT EXISTS ${png})
    fail("screenshot ${shot}.png is not installed")
  endif()
  file(READ ${png} sig LIMIT 8 HEX)
  if(NOT sig STREQUAL "89504e470d0a1a0a")
    fail("screenshot ${shot}.png is not a PNG")
  endif()
endforeach()

# ---- manual page and changelog ----
set(page ${root}/usr/share/man/man6/nekomichi.6.gz)
if(NOT EXISTS ${page})
  fail("manual page share/man/man6/nekomichi.6.gz missing")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8 ${man_exe} -P cat -l ${page}
                RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  fail("man -l ${page} (exit ${rc}):\n${err}")
endif()
foreach(want "NEKOMICHI(6)" "SYNOPSIS" "--headless" "--script FILE" "--data-dir DIR" "expect state" "EXIT STATUS"
             "FILES" ".local/share/nekomichi" "save.dat")
  string(FIND "${text}" "${want}" at)
  if(at LESS 0)
    fail("the manual page lacks '${want}':\n${text}")
  endif()
endforeach()

execute_process(COMMAND gzip -dc ${root}/usr/${NEKO_DOCDIR}/changelog.gz
                RESULT_VARIABLE rc OUTPUT_VARIABLE changelog ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT changelog MATCHES "^nekomichi \\(${NEKO_VERSION}\\) ")
  fail("changelog.gz does not start with the entry of ${NEKO_VERSION}:\n${err}${changelog}")
endif()
message(STATUS "deb check: ${deb} passes lintian, its desktop entry, AppStream file and manual page are valid")
