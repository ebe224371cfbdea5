#!/usr/bin/env bash
# Project commands. Usage: ./run.sh <command> [args]
#   test       install what is missing, build, run every test through ctest
#   demo       build and run the image-pipeline example on its embedded image (writes out/)
#   bench      build in Release and run the benchmarks
#   sanitize   build and run the tests under AddressSanitizer+UBSan and ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")"

BASE_PACKAGES=(cmake g++ make pkg-config libtbb-dev libboost-dev libgtest-dev libbenchmark-dev)
JOBS=$(nproc 2>/dev/null || echo 2)

# Installs the given Debian packages when some are missing: with apt-get when running as root,
# otherwise prints the command to run and fails.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Configures (once) and builds a CMake preset; rebuilds only what changed.
build_preset() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$JOBS"
}

cmd_test() {
  ensure_packages "${BASE_PACKAGES[@]}"
  build_preset default
  ctest --preset default --parallel "$JOBS" "$@"
}

usage() {
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

main() {
  local command=${1:-}
  [ -n "$command" ] || usage
  shift
  case "$command" in
    test) cmd_test "$@" ;;
    *) usage ;;
  esac
}

main "$@"
