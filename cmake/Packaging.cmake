# Installing the program as a Linux desktop program (`cmake --install`) and its installers (CPack: a
# Debian package and a compressed archive; `bash scripts/package.sh` makes both from build/release).
#
# Layout under the prefix: bin/salvek; the engine's helper program at libexec/salvek/salvek-engine (the
# host looks beside itself first, then there, by a path relative to its own folder, so an unpacked archive
# runs from wherever it lies); a desktop entry, the icons of config/packaging.json in the icon theme, and
# AppStream metainfo under share/. The page set is compiled into bin/salvek: nothing of it is installed.
#
# config/packaging.json is the one place the icon list, the maintainer and the homepage are written. The
# host holds the same icon list in its application context (generated/salvek/packaging_values.h).
include(GNUInstallDirs)

set(_packaging_json "${CMAKE_SOURCE_DIR}/config/packaging.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_packaging_json}")
file(READ "${_packaging_json}" _packaging)
string(JSON SALVEK_MAINTAINER_NAME GET "${_packaging}" maintainer name)
string(JSON SALVEK_MAINTAINER_EMAIL GET "${_packaging}" maintainer email)
string(JSON SALVEK_HOMEPAGE GET "${_packaging}" homepage)
if(NOT SALVEK_HOMEPAGE MATCHES "^https://[a-z0-9.-]+(/[A-Za-z0-9._/-]*)?$")
  message(FATAL_ERROR "config/packaging.json: refused homepage ${SALVEK_HOMEPAGE}")
endif()
if(NOT SALVEK_MAINTAINER_EMAIL MATCHES "^[a-z0-9._-]+@[a-z0-9.-]+$")
  message(FATAL_ERROR "config/packaging.json: refused e-mail address ${SALVEK_MAINTAINER_EMAIL}")
endif()

# The icon theme's folders (hicolor): each PNG goes into the folder of its own size, read from its header,
# so a file whose name and picture disagree cannot land in the wrong place; the SVG is the scalable one.
set(_theme_sizes 16 22 24 32 36 48 64 72 96 128 192 256 512)
string(JSON _icon_count LENGTH "${_packaging}" icons)
math(EXPR _icon_last "${_icon_count} - 1")
set(_icon_entries "")
set(_icon_files "")
set(_icon_dests "")
set(_icon_names "")
set(_theme_dirs_taken "")
foreach(i RANGE ${_icon_last})
  string(JSON _icon GET "${_packaging}" icons ${i})
  if(NOT _icon MATCHES "^icons/[A-Za-z0-9_-]+\\.(png|svg)$")
    message(FATAL_ERROR "config/packaging.json: refused icon path ${_icon}")
  endif()
  set(_file "${CMAKE_SOURCE_DIR}/${_icon}")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "config/packaging.json: ${_icon} does not exist")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
  if(_icon MATCHES "\\.svg$")
    set(_theme_dir "scalable")
    set(_ext "svg")
  else()
    # Signature (8 bytes), IHDR length and type (8), then width and height (4 each, big-endian).
    file(READ "${_file}" _head HEX LIMIT 24)
    string(SUBSTRING "${_head}" 0 32 _magic)
    if(NOT _magic STREQUAL "89504e470d0a1a0a0000000d49484452")
      message(FATAL_ERROR "config/packaging.json: ${_icon} is not a PNG image")
    endif()
    string(SUBSTRING "${_head}" 32 8 _w)
    string(SUBSTRING "${_head}" 40 8 _h)
    math(EXPR _w "0x${_w}")
    math(EXPR _h "0x${_h}")
    if(NOT _w EQUAL _h OR NOT _w IN_LIST _theme_sizes)
      message(FATAL_ERROR "config/packaging.json: ${_icon} is ${_w}x${_h}, not a square of the icon theme's "
                          "sizes (${_theme_sizes})")
    endif()
    set(_theme_dir "${_w}x${_w}")
    set(_ext "png")
  endif()
  if(_theme_dir IN_LIST _theme_dirs_taken)
    message(FATAL_ERROR "config/packaging.json: two icons for ${_theme_dir}")
  endif()
  list(APPEND _theme_dirs_taken "${_theme_dir}")
  set(_dest "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_theme_dir}/apps")
  list(APPEND _icon_files "${_file}")
  list(APPEND _icon_dests "${_dest}")
  list(APPEND _icon_names "${SALVEK_IDENTITY_IDENTIFIER}.${_ext}")
  string(APPEND _icon_entries "    \"${_icon}\",\n")
endforeach()

# Where the engine's helper program lies, seen from the program's own folder.
set(SALVEK_HELPER_DIR "${CMAKE_INSTALL_LIBEXECDIR}/salvek")
file(RELATIVE_PATH _helper_from_program "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/salvek")

file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/salvek/packaging_values.h" CONTENT
"// Generated from config/packaging.json and the install layout at configure time.
#pragma once

#include <array>
#include <string_view>

namespace salvek::generated {

// The icon files the installers install, relative to the project folder, in the list's order.
inline constexpr std::array<std::string_view, ${_icon_count}> kPackagingIcons = {{
${_icon_entries}}};

// The installed engine helper's folder, relative to the installed program's folder.
inline constexpr std::string_view kInstalledHelperDir = \"${_helper_from_program}\";

}  // namespace salvek::generated
" @ONLY)

if(NOT TARGET salvek OR NOT TARGET salvek-engine)
  return()
endif()

install(TARGETS salvek RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS salvek-engine RUNTIME DESTINATION "${SALVEK_HELPER_DIR}")
# The engine's helper processes make a `locales` folder beside their program as they start (the engine's
# own helper does so beside itself too); wherever they may (a start as root), that folder is the
# package's own, so removing the package leaves nothing behind.
install(DIRECTORY DESTINATION "${SALVEK_HELPER_DIR}/locales")
foreach(_file _dest _name IN ZIP_LISTS _icon_files _icon_dests _icon_names)
  install(FILES "${_file}" DESTINATION "${_dest}" RENAME "${_name}")
endforeach()

set(_packaging_src "${CMAKE_SOURCE_DIR}/packaging")
set(_packaging_out "${CMAKE_BINARY_DIR}/packaging")
configure_file("${_packaging_src}/salvek.desktop.in" "${_packaging_out}/${SALVEK_IDENTITY_IDENTIFIER}.desktop" @ONLY)
configure_file("${_packaging_src}/salvek.metainfo.xml.in"
               "${_packaging_out}/${SALVEK_IDENTITY_IDENTIFIER}.metainfo.xml" @ONLY)
configure_file("${_packaging_src}/copyright.in" "${_packaging_out}/copyright" @ONLY)
configure_file("${_packaging_src}/changelog.in" "${_packaging_out}/changelog" @ONLY)
# Compressed without a name or time stamp in the header, so the same sources give the same file.
find_program(SALVEK_GZIP gzip REQUIRED)
execute_process(COMMAND "${SALVEK_GZIP}" -9 -n -f "${_packaging_out}/changelog" COMMAND_ERROR_IS_FATAL ANY)

install(FILES "${_packaging_out}/${SALVEK_IDENTITY_IDENTIFIER}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_packaging_out}/${SALVEK_IDENTITY_IDENTIFIER}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_packaging_out}/copyright" "${_packaging_out}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/salvek")

# --- installers -----------------------------------------------------------------------------------------
set(CPACK_GENERATOR "DEB;TXZ")
set(CPACK_PACKAGE_NAME "salvek")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${SALVEK_MAINTAINER_NAME}")
set(CPACK_PACKAGE_CONTACT "${SALVEK_MAINTAINER_NAME} <${SALVEK_MAINTAINER_EMAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SALVEK_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for the five daily prayers")
set(CPACK_PACKAGE_FILE_NAME "salvek-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies are the packages of the libraries the two programs link, as dpkg-shlibdeps finds them,
# and the toolkit's translations that its own dialogs (the file chooser) read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# The extended description; the summary above is the package's synopsis line.
set(CPACK_PACKAGE_DESCRIPTION
    "Salvek computes the day's prayer times for the user's place, plans each
prayer as a journey (wind down, stop work, leave, arrive, adhan, iqamah)
and reminds the user through small always-on-top widget windows, a
full-screen focus and soft tones. Its interface is Arabic, right to left.")

include(CPack)
