#!/usr/bin/env bash
# Builds oneTBB from Debian's own source package with ThreadSanitizer instrumentation and installs
# it into a cache folder outside the build tree, so that later runs reuse it. Debian's prebuilt
# libtbb is not instrumented, and ThreadSanitizer reports false races inside it.
#
# Usage: tools/build-tsan-tbb.sh [prefix]
#   prefix  install folder; default ${XDG_CACHE_HOME:-$HOME/.cache}/oskan/tbb-tsan-2021.8
# Needs root (it adds a deb-src entry to apt and runs apt-get update) unless the prefix is
# already complete. Prints nothing but progress; the prefix holds lib/cmake/TBB afterwards.
set -euo pipefail

PREFIX=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/oskan/tbb-tsan-2021.8}
WORK_DIR=$(dirname "$PREFIX")/tbb-tsan-work
STAMP=$PREFIX/.complete
SOURCES_DIR=/etc/apt/sources.list.d
SOURCE_ENTRY=$SOURCES_DIR/oskan-deb-src
JOBS=$(nproc 2>/dev/null || echo 2)

# The deb822 "deb" stanzas of Debian's own archive as deb-src stanzas: those signed with Debian's
# archive key, or else those of debian.sources. `filter` is an awk pattern a stanza must match.
deb822_source_stanzas() {
  local filter=$1
  shift
  local file
  for file in "$@"; do
    [ -f "$file" ] && [ "$file" != "$SOURCE_ENTRY.sources" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && '"$filter"' {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file"
  done
}

debian_source_stanzas() {
  local stanzas
  stanzas=$(deb822_source_stanzas '/debian-archive-keyring/' "$SOURCES_DIR"/*.sources)
  [ -n "$stanzas" ] || stanzas=$(deb822_source_stanzas '1' "$SOURCES_DIR/debian.sources")
  printf '%s' "$stanzas"
}

# One-line "deb" entries of sources.list that name a Debian archive, as deb-src lines.
debian_source_lines() {
  [ -f /etc/apt/sources.list ] || return 0
  sed -n 's/^[[:space:]]*deb\([[:space:]].*debian.*\)$/deb-src\1/p' /etc/apt/sources.list
}

# Writes the deb-src entry once: deb822 when the machine uses it, else one-line format.
add_source_entry() {
  [ -s "$SOURCE_ENTRY.sources" ] || [ -s "$SOURCE_ENTRY.list" ] && return 0
  local entries
  entries=$(debian_source_stanzas)
  if [ -n "$entries" ]; then
    printf '%s\n' "$entries" >"$SOURCE_ENTRY.sources"
  else
    entries=$(debian_source_lines)
    if [ -z "$entries" ]; then
      echo "No Debian entry found in $SOURCES_DIR or /etc/apt/sources.list" >&2
      exit 1
    fi
    printf '%s\n' "$entries" >"$SOURCE_ENTRY.list"
  fi
  echo "Wrote a deb-src entry to $SOURCES_DIR"
}

# The source version of the installed libtbb-dev, so that the instrumented build matches the
# headers that the rest of the machine uses.
installed_source_version() {
  dpkg-query -W -f='${source:Version}' libtbb-dev 2>/dev/null || true
}

fetch_source() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Fetching Debian's onetbb source needs root (a deb-src entry and apt-get update)." >&2
    echo "Run once as root: sudo $0 $PREFIX" >&2
    exit 1
  fi
  local version
  version=$(installed_source_version)
  rm -rf "$WORK_DIR"
  mkdir -p "$WORK_DIR"
  add_source_entry
  apt-get update -qq
  (cd "$WORK_DIR" && apt-get source -qq ${version:+"onetbb=$version"} 2>&1 | grep -v -e '^W: Download is performed unsandboxed' -e '^dpkg-source: info' || true)
  SOURCE_TREE=$(find "$WORK_DIR" -mindepth 1 -maxdepth 1 -type d -name 'onetbb-*' | head -n 1)
  if [ -z "$SOURCE_TREE" ] || [ ! -f "$SOURCE_TREE/CMakeLists.txt" ]; then
    echo "apt-get source onetbb gave no source tree in $WORK_DIR" >&2
    exit 1
  fi
}

# Configures, builds and installs the core library only (no tests, examples, allocator or hwloc
# binding: the framework links TBB::tbb alone). The compiler output goes to a log that is shown
# when a step fails.
build_and_install() {
  local build_dir=$WORK_DIR/build
  local log=$WORK_DIR/build.log
  if ! {
    cmake -S "$SOURCE_TREE" -B "$build_dir" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="${CXX:-g++}" \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
      -DTBB_SANITIZE=thread -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBB_STRICT=OFF \
      -DTBBMALLOC_BUILD=OFF -DTBB_DISABLE_HWLOC_AUTOMATIC_SEARCH=ON &&
      cmake --build "$build_dir" --parallel "$JOBS" &&
      rm -rf "$PREFIX" &&
      cmake --install "$build_dir"
  } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Building oneTBB failed; the whole log is $log" >&2
    exit 1
  fi
}

main() {
  if [ -f "$STAMP" ]; then
    echo "ThreadSanitizer oneTBB: $PREFIX (cached)"
    return 0
  fi
  mkdir -p "$(dirname "$PREFIX")"
  # One build at a time when several runs start together.
  exec 9>"$(dirname "$PREFIX")/tbb-tsan.lock"
  flock 9
  if [ -f "$STAMP" ]; then
    echo "ThreadSanitizer oneTBB: $PREFIX (cached)"
    return 0
  fi
  echo "Building oneTBB with ThreadSanitizer into $PREFIX"
  fetch_source
  build_and_install
  basename "$SOURCE_TREE" >"$STAMP"
  rm -rf "$WORK_DIR"
  echo "ThreadSanitizer oneTBB: $PREFIX"
}

main
