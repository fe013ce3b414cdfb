# Identity constants and the embedded page set.
#
# config/identity.json is the one place the product name (Latin and Arabic), version and identifier are
# written; it becomes a generated header for the host. The page set in ${SALVEK_DIST_DIR} becomes the library `salvek_assets`
# (a generated table of Brotli streams), which the program links. Unit tests link a small fixture table
# instead, so that they build before the page set exists; when dist/ is already built at configure time
# they also check the real table.

# --- identity -----------------------------------------------------------------------------------------
set(SALVEK_IDENTITY_FILE "${CMAKE_SOURCE_DIR}/config/identity.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SALVEK_IDENTITY_FILE}")
file(READ "${SALVEK_IDENTITY_FILE}" _salvek_identity)
string(JSON SALVEK_IDENTITY_NAME GET "${_salvek_identity}" name)
string(JSON SALVEK_IDENTITY_ARABIC_NAME GET "${_salvek_identity}" arabicName)
string(JSON SALVEK_IDENTITY_VERSION GET "${_salvek_identity}" version)
string(JSON SALVEK_IDENTITY_IDENTIFIER GET "${_salvek_identity}" identifier)
string(JSON SALVEK_IDENTITY_COMPANY GET "${_salvek_identity}" company)
configure_file("${CMAKE_SOURCE_DIR}/cmake/identity_values.h.in"
               "${CMAKE_BINARY_DIR}/generated/salvek/identity_values.h" @ONLY)

# --- embedding ----------------------------------------------------------------------------------------
find_program(SALVEK_NODE node REQUIRED)
set(SALVEK_EMBED_TOOL "${CMAKE_SOURCE_DIR}/tools/embed_assets.mjs")

# salvek_embed_page_set(<target> <folder> <namespace> <function>): a static library whose one source
# is the table generated from <folder>, reached through <namespace>::<function>().
function(salvek_embed_page_set target folder ns fn)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${folder}/*")
  set(_out "${CMAKE_BINARY_DIR}/generated/${target}.cpp")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND "${SALVEK_NODE}" "${SALVEK_EMBED_TOOL}" --root "${folder}" --out "${_out}"
            --namespace "${ns}" --function "${fn}"
    DEPENDS "${SALVEK_EMBED_TOOL}" ${_files}
    COMMENT "Embedding the page set from ${folder}"
    VERBATIM)
  add_library(${target} STATIC EXCLUDE_FROM_ALL "${_out}")
  target_link_libraries(${target} PUBLIC salvek_core)
  # The streams are plain data: optimising them only costs time.
  set_source_files_properties("${_out}" PROPERTIES COMPILE_OPTIONS "-O0;-g0")
endfunction()

salvek_embed_page_set(salvek_assets "${SALVEK_DIST_DIR}" salvek::assets embedded_page_assets)

set(SALVEK_ASSET_FIXTURE_DIR "${CMAKE_SOURCE_DIR}/tests/native/fixtures/page_set")
salvek_embed_page_set(salvek_assets_fixture "${SALVEK_ASSET_FIXTURE_DIR}" salvek::test_fixture
                      fixture_page_assets)

# The test executable is defined after this file is included: link the tables to it at the end.
function(_salvek_link_asset_tables_to_tests)
  if(NOT TARGET salvek_tests)
    return()
  endif()
  target_link_libraries(salvek_tests PRIVATE salvek_assets_fixture)
  target_compile_definitions(salvek_tests PRIVATE
    SALVEK_ASSET_FIXTURE_DIR="${SALVEK_ASSET_FIXTURE_DIR}")
  if(EXISTS "${SALVEK_DIST_DIR}/index.html")
    target_link_libraries(salvek_tests PRIVATE salvek_assets)
    target_compile_definitions(salvek_tests PRIVATE SALVEK_HAVE_DIST_TABLE=1
      SALVEK_DIST_DIR="${SALVEK_DIST_DIR}")
  endif()
endfunction()
cmake_language(DEFER CALL _salvek_link_asset_tables_to_tests)
