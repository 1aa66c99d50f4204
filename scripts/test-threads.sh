#!/usr/bin/env bash
# Builds the test programs of the download path and of HTTP with ThreadSanitizer and runs
# them side by side, each whole; a failed test or any report fails the run. scripts/test.sh
# runs it after the other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(test_download test_httpsocket test_regularfile test_pictures test_programexit)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARROWIN_TSAN=ON
cmake --build build/tsan --target "${programs[@]}" exitprobe
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=0:exitcode=66:${TSAN_OPTIONS:-}"
logs=$(mktemp -d)
declare -A running
for program in "${programs[@]}"; do
  build/tsan/bin/"$program" >"$logs/$program.log" 2>&1 &
  running[$program]=$!
done
failed=()
for program in "${programs[@]}"; do
  if wait "${running[$program]}"; then
    echo "ThreadSanitizer: $program passed"
  else
    cat "$logs/$program.log"
    failed+=("$program")
  fi
done
rm -rf "$logs"
if [ ${#failed[@]} -gt 0 ]; then
  echo "ThreadSanitizer: failed: ${failed[*]}"
  exit 1
fi
