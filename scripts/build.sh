#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh <dir> <cmake args...>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
# ccache with the checkout as base directory: a second clone on the same
# machine hits the cache although its absolute paths differ.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Precompiled headers: ccache caches the .gch and the files that use it
# only with pch_defines and time_macros in its sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
cmake --build "$root/$dir"
