#!/usr/bin/env bash
# Builds a preset's program with profile feedback: a first build counts
# what runs while it runs the training scripts (bench/workloads), then the
# real build is optimized by those counts. The counts are made afresh each
# time, so they always match the sources.
#   build-profiled.sh host|win32 [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
dir=build/$preset
case $preset in
  host) program=tavro ;;
  win32) program=TavroW32 ;;
  *) echo "build-profiled.sh: no such preset: $preset" >&2; exit 2 ;;
esac

# Nothing changed since the last profiled build: only the rest is brought
# up to date.
binary=$dir/$program
[ "$preset" = win32 ] && binary=$dir/TavroW32.exe
if [ -f "$binary" ] && grep -q '^TAVRO_PROFILE:STRING=use$' "$dir/CMakeCache.txt" 2>/dev/null &&
   [ -z "$(find src bench/workloads CMakeLists.txt CMakePresets.json cmake -newer "$binary" -print -quit)" ]; then
  cmake --build "$dir" -j "$jobs"
  exit 0
fi

# The Windows program trains under Wine with Xvfb; without them it is
# built without feedback.
if [ "$preset" = win32 ] && ! { command -v wine && command -v Xvfb; } >/dev/null 2>&1; then
  echo "-- Wine or Xvfb missing: $program is built without profile feedback"
  cmake --preset "$preset" -DTAVRO_PROFILE= >/dev/null
  cmake --build "$dir" -j "$jobs"
  exit 0
fi

cmake --preset "$preset" -DTAVRO_PROFILE=generate >/dev/null
find "$dir" -name '*.gcda' -delete
if [ "$preset" = win32 ]; then
  # The Wine session of the training runs the program through the test
  # launcher.
  cmake --build "$dir" -j "$jobs" --target "$program" launcher window_probe
else
  cmake --build "$dir" -j "$jobs" --target "$program"
fi
echo "-- training $program on bench/workloads"
python3 bench/make_words.py  # the text the wordcount workload reads
case $preset in
  host)
    for script in bench/workloads/*.vek; do
      (cd bench/workloads && "../../$binary" "$(basename "$script")" >/dev/null)
    done
    ;;
  win32)
    python3 tools/train_win32.py "$binary" bench/workloads
    ;;
esac
cmake --preset "$preset" -DTAVRO_PROFILE=use >/dev/null
cmake --build "$dir" -j "$jobs"
