#!/usr/bin/env bash
# Project commands. Usage: ./run.sh <command> [args]
#   test       install what is missing, check the formatting, build, run every test through ctest
#              (the reference's check included)
#   demo       build and run the image-pipeline example on its built-in image, a file or a batch (writes out/)
#   bench      build in Release and run the benchmarks
#   image-memory  measure the image program's peak memory on images at its pixel limit (GBs, minutes)
#   image-batch   time the image program's batch end to end against a converter on oneTBB and OpenCV
#   sanitize   build and run the tests under AddressSanitizer+UBSan, ThreadSanitizer and debug containers
#   docs       build the HTML reference of every header (build/docs/html); fails on a warning
# OSKAN_JOBS=N sets the number of parallel build and test jobs (default: the number of cores).
set -euo pipefail
# The folder run.sh was called from: the demo's paths are the caller's.
CALLER_DIR=$PWD
cd "$(dirname "$0")"
ROOT_DIR=$PWD

BASE_PACKAGES=(cmake g++ make pkg-config libtbb-dev libboost-dev libgtest-dev libbenchmark-dev libpng-dev
  libjpeg62-turbo-dev libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev doxygen nlohmann-json3-dev
  binutils)
JOBS=${OSKAN_JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "OSKAN_JOBS must be a positive whole number, not '$JOBS'" >&2
  exit 2
fi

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

# Fails, naming the command that fixes it, when a tracked C++ source or header differs from what
# clang-format-14 makes of it with the repository's .clang-format.
check_format() {
  if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "Not a git checkout: the formatting check is skipped." >&2
    return 0
  fi
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  if ! clang-format-14 --dry-run --Werror "${files[@]}"; then
    echo "The sources above are not formatted. Fix them with:" >&2
    echo "  git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i" >&2
    exit 1
  fi
}

cmd_test() {
  ensure_packages "${BASE_PACKAGES[@]}" clang-format-14
  check_format
  build_preset default
  ctest --preset default --parallel "$JOBS" "$@"
}

# Builds the image-pipeline example in the default preset's build folder and runs it on its
# built-in image (or on the input file given: PNG, JPEG, TIFF, BMP, WebP, PBM, PGM, PPM), writing its
# images, in the input's format, and its graph into out/. The program runs in the caller's folder,
# so the input, out/ and every path given (--output-dir, --set sink.path=...) are the caller's.
# Two or more input files are a batch: one result per file in out/, named after it.
# Arguments go to the program:
# ./run.sh demo --set blur.sigma=3.5, ./run.sh demo photo.jpg, ./run.sh demo photos/*.jpg, ./run.sh demo --help.
# GraphViz's dot, when installed, also draws the graph as out/graph.png.
cmd_demo() {
  ensure_packages "${BASE_PACKAGES[@]}"
  cmake --preset default >/dev/null
  cmake --build --preset default --target image_pipeline --parallel "$JOBS"
  local program=$ROOT_DIR/build/default/examples/image_pipeline/image_pipeline
  (cd "$CALLER_DIR" && "$program" --output-dir out "$@")
}

# Builds the image program in the default preset's build folder and reports its peak memory on
# an image at its pixel limit for each format whose decoding costs the most (16-bit RGBA PNG,
# BMP RLE8, JPEG, tiled TIFF, WebP RGB and RGBA), each file made and run in a temporary folder
# deleted afterwards (examples/image_pipeline/tools/measure-memory.py). Needs up to about 8 GB
# and some minutes per format. Arguments go to the script: ./run.sh image-memory --threads 1 jpeg,
# --data-limit-gib 4 to see a run fail for lack of memory.
cmd_image_memory() {
  ensure_packages "${BASE_PACKAGES[@]}"
  command -v python3 >/dev/null || ensure_packages python3
  cmake --preset default >/dev/null
  cmake --build --preset default --target image_pipeline make_limit_image --parallel "$JOBS"
  python3 examples/image_pipeline/tools/measure-memory.py build/default/examples/image_pipeline "$@"
}

# Every test under AddressSanitizer + UBSan, then under ThreadSanitizer against a oneTBB built with
# ThreadSanitizer from Debian's source package (installed once into a cache folder outside the build
# tree), then with the standard library's debug containers and assertions (GoogleTest built from
# Debian's source with the same flags), then a bounded run of the graph fuzzer and of the graph
# document fuzzer (OSKAN_FUZZ_SECONDS each, default 60). The packaging test builds a host program
# against the installed library, so it gets the same flags through CXXFLAGS/LDFLAGS (and the build's
# own CMAKE_CXX_FLAGS). A sanitizer report fails the run. allocator_may_return_null lets the core
# layer's test of a failing allocation see null (and throw std::bad_alloc) instead of an abort.
cmd_sanitize() {
  ensure_packages "${BASE_PACKAGES[@]}" clang libclang-rt-14-dev dpkg-dev googletest
  local tbb_prefix=${XDG_CACHE_HOME:-$HOME/.cache}/oskan/tbb-tsan-2021.8
  # The example carries tests of its own; the benchmarks carry none.
  local suite=(-DOSKAN_BUILD_EXAMPLES=ON -DOSKAN_BUILD_BENCHMARKS=OFF)
  local asan_flags="-fsanitize=address,undefined -fno-sanitize-recover=all"

  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  cmake --preset asan "${suite[@]}" >/dev/null
  cmake --build --preset asan --parallel "$JOBS"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:detect_stack_use_after_return=1:strict_init_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 CXXFLAGS="$asan_flags" LDFLAGS="$asan_flags" \
    ctest --preset asan --parallel "$JOBS" "$@"

  echo "== ThreadSanitizer"
  tools/build-tsan-tbb.sh "$tbb_prefix"
  cmake --preset tsan "${suite[@]}" -DOSKAN_TSAN_TBB_PREFIX="$tbb_prefix" >/dev/null
  cmake --build --preset tsan --parallel "$JOBS"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
    LD_LIBRARY_PATH="$tbb_prefix/lib" CMAKE_PREFIX_PATH="$tbb_prefix" \
    CXXFLAGS=-fsanitize=thread LDFLAGS=-fsanitize=thread \
    ctest --preset tsan --parallel "$JOBS" "$@"

  echo "== Debug containers (-D_GLIBCXX_DEBUG -D_GLIBCXX_ASSERTIONS)"
  build_preset debug-containers
  ctest --preset debug-containers --parallel "$JOBS" "$@"

  echo "== libFuzzer (${OSKAN_FUZZ_SECONDS:-60} s)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --parallel "$JOBS"
  fuzz/run-fuzzer.sh build/fuzz "${OSKAN_FUZZ_SECONDS:-60}"
}

# Builds the release preset, runs the benchmarks pinned to 2 CPUs when taskset can (the CI machine
# has 2 cores and the framework's scheduler at most 2 threads), then prints the ratio table and the
# memory report. Arguments go to the benchmark program, e.g. --benchmark_filter=chain;
# OSKAN_BENCH_REPETITIONS sets the repetitions (default 5) whose medians the table shows.
cmd_bench() {
  ensure_packages "${BASE_PACKAGES[@]}"
  command -v python3 >/dev/null || ensure_packages python3
  build_preset release
  local pin=()
  if command -v taskset >/dev/null && taskset -c 0,1 true 2>/dev/null; then
    pin=(taskset -c 0,1)
  fi
  local results=build/release/benchmark-results.json log=build/release/benchmark-console.txt
  echo "Running the benchmarks${pin[*]:+ on CPUs 0,1} (a few minutes; console output in $log)"
  "${pin[@]}" build/release/benchmarks/oskan_benchmarks \
    --benchmark_repetitions="${OSKAN_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@" >"$log"
  python3 benchmarks/ratios.py "$results"
  "${pin[@]}" build/release/benchmarks/oskan_memory_report
  bench_thread_counts
  bench_image_batches
  if [ "$(nproc 2>/dev/null || echo 1)" -ge 8 ]; then
    python3 examples/image_pipeline/tools/batch-end-to-end.py build/release/examples/image_pipeline
  else
    echo "The image batch end to end needs 8 CPUs: skipped (./run.sh image-batch --threads N runs it on fewer)"
  fi
}

# Runs the benchmarks that match FILTER at 1, 2, 4 and 8 threads (OSKAN_BENCH_THREADS), each pinned
# to that many CPUs where the machine has them (unpinned otherwise, and the results say so), into
# build/release/benchmark-NAME-N.json, then hands the files to the table script TABLE.
bench_at_thread_counts() {
  local name=$1 title=$2 filter=$3 table=$4 cpus runs=() threads file
  cpus=$(nproc 2>/dev/null || echo 1)
  for threads in 1 2 4 8; do
    file=build/release/benchmark-$name-$threads.json
    local pin=() where="unpinned: the machine has fewer CPUs"
    if [ "$threads" -le "$cpus" ] && command -v taskset >/dev/null && taskset -c "0-$((threads - 1))" true 2>/dev/null; then
      pin=(taskset -c "0-$((threads - 1))")
      where="CPUs 0-$((threads - 1))"
    fi
    echo "$title at $threads thread(s), $where"
    OSKAN_BENCH_THREADS=$threads "${pin[@]}" build/release/benchmarks/oskan_benchmarks --benchmark_filter="$filter" \
      --benchmark_repetitions="${OSKAN_BENCH_REPETITIONS:-5}" --benchmark_report_aggregates_only=true \
      --benchmark_context=pinned_cpus="${where// /_}" \
      --benchmark_out="$file" --benchmark_out_format=json >/dev/null
    runs+=("$threads=$file")
  done
  python3 "$table" "${runs[@]}"
}

# The slice benchmarks at each thread count, then their table.
bench_thread_counts() {
  bench_at_thread_counts threads Slices '^blur/' benchmarks/thread_ratios.py
}

# The image batch benchmarks (a batch of 16 decoded images on the framework, on a oneTBB flow graph
# host and on OpenCV's own threads; one image alone on the framework and on OpenCV's threads) at each
# thread count, then their table.
bench_image_batches() {
  bench_at_thread_counts batch "Image batches" '^opencv_batch/|^opencv_pipeline/(framework|opencv_threads)/' \
    benchmarks/batch_ratios.py
}

# The image program end to end on real JPEG and PNG files made at run time (15 files of 3000 x 2000),
# with --threads 1 and --threads 8, against a converter written directly on oneTBB and OpenCV doing
# the same work; arguments go to the script (examples/image_pipeline/tools/batch-end-to-end.py).
cmd_image_batch() {
  ensure_packages "${BASE_PACKAGES[@]}"
  command -v python3 >/dev/null || ensure_packages python3
  build_preset release
  python3 examples/image_pipeline/tools/batch-end-to-end.py build/release/examples/image_pipeline "$@"
}

# Builds the HTML reference of the headers that docs/Doxyfile covers into build/docs/html with
# Debian's doxygen, as the test docs.reference_has_no_warnings does. Any warning fails the command:
# a public class or member without a comment, a comment that names a parameter the function does
# not have, a broken reference.
cmd_docs() {
  ensure_packages cmake doxygen
  cmake -DDOXYGEN="$(command -v doxygen)" -DSOURCE_DIR="$PWD" -DWORK_DIR="$PWD/build/docs" \
    -P tests/docs/BuildReference.cmake
}

usage() {
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

main() {
  local command=${1:-}
  [ -n "$command" ] || usage
  shift
  case "$command" in
    test) cmd_test "$@" ;;
    demo) cmd_demo "$@" ;;
    bench) cmd_bench "$@" ;;
    image-memory) cmd_image_memory "$@" ;;
    image-batch) cmd_image_batch "$@" ;;
    sanitize) cmd_sanitize "$@" ;;
    docs) cmd_docs ;;
    *) usage ;;
  esac
}

main "$@"
