# shellcheck shell=bash
# Sourced by the build scripts: compiles go through ccache, its cache kept in build/ccache (beside the
# builds, so a later step of the same run or a later local run finds the objects it already made). A
# launcher or cache folder set from outside is kept. The embedded page set's Brotli streams (quality 11,
# the slow part of embedding it) are kept once for all the builds, in build/stream-cache.
export SALVEK_STREAM_CACHE="${SALVEK_STREAM_CACHE:-$PWD/build/stream-cache}"
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  # The unit tests' precompiled headers are cached too (no source uses __DATE__ or __TIME__).
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
fi
