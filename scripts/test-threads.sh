#!/usr/bin/env bash
# Builds the test programs of every threaded area with ThreadSanitizer and runs their tests,
# each in a process of its own, side by side: downloads and HTTP, the windows that run
# downloads, the crawler, the online services and the program's end. A failed test or any
# report fails the run. scripts/test.sh runs it after the other tests.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(
  test_cothread test_pictures test_regularfile test_httpsocket
  test_download test_download_widgets test_mainwindow
  test_crawler test_crawler_widgets test_online test_online_widgets test_programexit
)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARROWIN_TSAN=ON
cmake --build build/tsan --target "${programs[@]}" exitprobe
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=0:exitcode=66:${TSAN_OPTIONS:-}"
# Each test carries its program's name as a label.
labels="^($(IFS='|'; echo "${programs[*]}"))\$"
if ! ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" -L "$labels"; then
  echo "ThreadSanitizer: failed"
  exit 1
fi
echo "ThreadSanitizer: every test passed without a report"
