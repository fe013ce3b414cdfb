# Data files under config/ that the host compiles in, so nothing is read from disk at run time.
#
# config/external-links.json -> generated/salvek/external_links.h: the addresses the host may open.
# The pages import the same JSON, so both sides hold the same text.
set(_links_json "${CMAKE_SOURCE_DIR}/config/external-links.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_links_json}")
file(READ "${_links_json}" _links_text)
string(JSON _links_count LENGTH "${_links_text}" links)
math(EXPR _links_last "${_links_count} - 1")
set(_links_entries "")
foreach(i RANGE ${_links_last})
  string(JSON _name GET "${_links_text}" links ${i} name)
  string(JSON _url GET "${_links_text}" links ${i} url)
  # Only plain HTTPS addresses of letters, digits, dots, hyphens, underscores and slashes: such a text
  # can stand between quotes in C++ and, with its dots escaped, as a literal in a regular expression.
  if(NOT _url MATCHES "^https://[a-z0-9.-]+(/[A-Za-z0-9._/-]*)?$")
    message(FATAL_ERROR "config/external-links.json: refused address for ${_name}: ${_url}")
  endif()
  if(NOT _name MATCHES "^[A-Za-z][A-Za-z0-9]*$")
    message(FATAL_ERROR "config/external-links.json: refused name ${_name}")
  endif()
  string(APPEND _links_entries "    ExternalLink{\"${_name}\", \"${_url}\"},\n")
endforeach()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/salvek/external_links.h" CONTENT
"// Generated from config/external-links.json at configure time.
#pragma once

#include <array>
#include <string_view>

namespace salvek::generated {

struct ExternalLink {
  std::string_view name;
  std::string_view url;
};

inline constexpr std::array<ExternalLink, ${_links_count}> kExternalLinks = {{
${_links_entries}}};

}  // namespace salvek::generated
" @ONLY)
