#!/usr/bin/env bash
# Benchmarks Harrowin's download engine beside curl and wget.
#
#     bench/run-bench.sh [COUNT] [SIZE] [WORKERS] [RUNS]
#
# Serves COUNT generated JPEG pictures with nginx on 127.0.0.1 (default 2000 30K): SIZE is
# about that many bytes each (a number, or with the suffix K or M), or WIDTHxHEIGHT for
# photos of that pixel size (4000x3000 gives some 3 MB each; WIDTHxHEIGHTp progressive ones
# and WIDTHxHEIGHTf sequential ones at quality 92, both in full colour). Then downloads the whole
# series RUNS times (default 5) with each tool, WORKERS at a time (default 20), the tools
# taken in turn within each run, each run starting with the next tool, so that drift of the
# machine and the work of the tool before fall on all of them alike:
# harrowin-bench headless (the real manager and workers), harrowin-bench --window (the
# program's real main window on the offscreen platform, with its preview and thumbnail
# strip), curl -Z with URL globbing, and wget under xargs -P. Prints for each tool the median
# wall time with the fastest and slowest run, the ratio of medians to curl from the same
# runs, and for Harrowin its peak memory and the longest wait of its event loop.
#
# HARROWIN_BENCH_WINDOW=1 runs only the window, =0 only the engine (default: both).
# HARROWIN_BENCH_BIN=path runs that harrowin-bench instead of building one.
# HARROWIN_BENCH_BEFORE=path adds an older build of harrowin-bench to the same interleaved
# runs, as the tools "before" and "before-window", for a table of before and after. HARROWIN_BENCH_PROBES=1 adds the event-loop probes: a slide
# show stepped through the downloaded pictures, and the first seconds of a 1,000,000-link
# pattern. HARROWIN_BENCH_CRAWL=0 leaves out the crawler rows.
# Installs what is missing (with sudo when not root); builds into $HARROWIN_BENCH_BUILD
# (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-2000}
size=${2:-30K}
workers=${3:-20}
runs=${4:-5}
case $size in
  *x*) picture=$size ;;
  *K) picture=$(( ${size%K} * 1024 )) ;;
  *M) picture=$(( ${size%M} * 1024 * 1024 )) ;;
  *) picture=$size ;;
esac

scripts/install-deps.sh nginx-light curl wget
build=${HARROWIN_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARROWIN_TESTS=OFF >/dev/null
bench_bin=${HARROWIN_BENCH_BIN:-$build/bin/harrowin-bench}
if [ -n "${HARROWIN_BENCH_BIN:-}" ]; then
  cmake --build "$build" --target harrowin-bench-picture >/dev/null
else
  cmake --build "$build" --target harrowin-bench harrowin-bench-picture >/dev/null
fi

work=$(mktemp -d)
chmod 755 "$work"
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The series: p0000.jpg and so on, as many digits as the largest number needs.
width=${#count}
[ "$(printf '1%0*d' $((width - 1)) 0)" -eq "$count" ] && width=$((width - 1))
[ "$width" -lt 1 ] && width=1
mkdir -p "$work/www" "$work/temp"
pixels=$("$build/bin/harrowin-bench-picture" "$picture" "$work/picture.jpg" | cut -d, -f1)
for ((i = 0; i < count; i++)); do
  ln "$work/picture.jpg" "$work/www/p$(printf '%0*d' "$width" "$i").jpg"
done

# Link patterns that give exactly the numbers 0 to count - 1: whole blocks of a leading
# digit followed by "%Nd", then the rest one digit further in.
patterns() { # prefix width count
  local prefix=$1 w=$2 n=$3
  if [ "$w" -eq 0 ]; then
    echo "$prefix"
    return
  fi
  local block=$(( 10 ** (w - 1) )) d
  for ((d = 0; d < n / block; d++)); do
    if [ "$w" -eq 1 ]; then echo "$prefix$d"; else echo "$prefix$d%$((w - 1))d"; fi
  done
  if [ $(( n % block )) -gt 0 ]; then patterns "$prefix$((n / block))" $((w - 1)) $((n % block)); fi
}

# nginx with its own configuration, logs and temporary folders on the first free port.
for port in $(seq 18080 18180); do
  cat >"$work/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_requests 100000;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  types { image/jpeg jpg; }
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
  if /usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" 2>/dev/null; then
    nginx_pid=$(cat "$work/nginx.pid")
    break
  fi
done
[ -n "$nginx_pid" ] || { echo "nginx did not start" >&2; exit 1; }
server="http://127.0.0.1:$port"
pattern=$(patterns "$server/p" "$width" "$count" | sed 's/$/.jpg/' | tr '\n' ' ')
last=$(printf '%0*d' "$width" $((count - 1)))
first=$(printf '%0*d' "$width" 0)

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run of a tool into a fresh folder; prints the seconds and checks the count.
timed() { # name command...
  local name=$1 out="$work/out" start end got
  shift
  rm -rf "$out"
  mkdir "$out"
  start=$(now)
  "$@" >"$work/$name.log" 2>&1
  end=$(now)
  got=$(find "$out" -type f | wc -l)
  [ "$got" -eq "$count" ] || { echo "$name kept $got of $count files" >&2; cat "$work/$name.log" >&2; exit 1; }
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# Harrowin reports its own peak memory, so no tool runs under a wrapper that the others lack.
run_harrowin() {
  "$bench_bin" "$pattern" "$work/out" "$workers"
}
run_window() {
  "$bench_bin" --window "$pattern" "$work/out" "$workers"
}
run_before() {
  "$HARROWIN_BENCH_BEFORE" "$pattern" "$work/out" "$workers"
}
run_before-window() {
  "$HARROWIN_BENCH_BEFORE" --window "$pattern" "$work/out" "$workers"
}
run_curl() { curl -s -S -Z --parallel-max "$workers" -o "$work/out/p#1.jpg" "$server/p[$first-$last].jpg"; }
run_wget() {
  seq -f "$server/p%0${width}g.jpg" 0 $((count - 1)) |
    xargs -P "$workers" -n $(( (count + workers - 1) / workers )) wget -q -P "$work/out"
}

case ${HARROWIN_BENCH_WINDOW:-both} in
  1) harrowin=(window) ;;
  0) harrowin=(harrowin) ;;
  *) harrowin=(harrowin window) ;;
esac
tools=("${harrowin[@]}")
if [ -n "${HARROWIN_BENCH_BEFORE:-}" ]; then
  for tool in "${harrowin[@]}"; do
    [ "$tool" = harrowin ] && tools+=(before) || tools+=(before-window)
  done
fi
tools+=(curl wget)
declare -A times peak wait
for tool in "${tools[@]}"; do peak[$tool]=0; wait[$tool]=-1; done
# Each run starts with the next tool, so that no tool always follows the same one.
for ((r = 0; r < runs; r++)); do
  for ((k = 0; k < ${#tools[@]}; k++)); do
    tool=${tools[(r + k) % ${#tools[@]}]}
    times[$tool]+="$(timed "$tool" "run_$tool") "
    kb=$(awk '/^peak memory:/ { print int($3 * 1024) }' "$work/$tool.log")
    [ -n "$kb" ] && [ "$kb" -gt "${peak[$tool]}" ] && peak[$tool]=$kb
    ms=$(awk '/^longest wait of the event loop:/ { print $(NF - 1) }' "$work/$tool.log")
    [ -n "$ms" ] && [ "$ms" -gt "${wait[$tool]}" ] && wait[$tool]=$ms
  done
done

sorted() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g; }
c=$(sorted curl | median)
echo "$count pictures of $(stat -c %s "$work/picture.jpg") bytes ($pixels pixels), $workers at a time, $runs interleaved runs"
printf '%-13s %9s %21s %8s %12s %16s\n' tool median "fastest - slowest" "/ curl" "peak memory" "longest wait"
for tool in "${tools[@]}"; do
  m=$(sorted "$tool" | median)
  memory=""
  pause=""
  case $tool in harrowin | window | before | before-window)
    memory=$(awk -v k="${peak[$tool]}" 'BEGIN { printf "%.1f MB", k / 1024 }')
    [ "${wait[$tool]}" -ge 0 ] && pause="${wait[$tool]} ms"
  esac
  printf '%-13s %7.3f s %9.3f - %7.3f s %8.2f %12s %16s\n' "$tool" "$m" \
    "$(sorted "$tool" | head -1)" "$(sorted "$tool" | tail -1)" \
    "$(awk -v a="$m" -v b="$c" 'BEGIN { print a / b }')" "$memory" "$pause"
done

# How long the window's event loop waits at most: while stepping back through the slide
# show of the downloaded pictures, and in the first seconds of a 1,000,000-link pattern
# (its links are not on the server; the run is stopped after 3 seconds).
probe_rows() {
  local out
  rm -rf "$work/out" && mkdir "$work/out"
  out=$("$bench_bin" --window --slideshow "$pattern" "$work/out" "$workers")
  echo "slide show, ten quick presses of \"-\": longest wait $(awk '/^longest wait in the slide show:/ { print $(NF - 1) }' <<<"$out") ms"
  for mode in "" --window; do
    rm -rf "$work/out" && mkdir "$work/out"
    out=$("$bench_bin" $mode --stop-after 3 "$server/million/m%5d%1d.jpg" "$work/out" "$workers")
    echo "1,000,000-link pattern, first 3 s${mode:+ in the window}: longest wait $(awk '/^longest wait of the event loop:/ { print $(NF - 1) }' <<<"$out") ms, peak memory $(awk '/^peak memory:/ { print $3 }' <<<"$out") MB"
  done
}
[ "${HARROWIN_BENCH_PROBES:-0}" = 1 ] && probe_rows

# The crawler, on two sites served by the same nginx: one page that links 50,000 pictures,
# and two pages in two folders that link each other and 2,000 pictures through "../" (a
# crawl that must end). harrowin-bench --crawl runs the real crawler RUNS times on each,
# staying on the server, headless (in the real Site Crawler window, offscreen, with
# HARROWIN_BENCH_WINDOW=1); prints the pages fetched, the distinct pictures of those listed,
# the median seconds with the fastest and slowest run, and the highest peak memory.
crawler_rows() {
  local site="$work/www/crawl" mode=()
  [ "${HARROWIN_BENCH_WINDOW:-both}" = 1 ] && mode=(--window)
  mkdir -p "$site/big" "$site/a" "$site/b"
  seq -f '<img src="p%05g.jpg">' 0 49999 >"$site/big/index.html"
  { echo '<a href="../b/page.html">'; seq -f '<img src="../pics/p%04g.jpg">' 0 1999; } >"$site/a/index.html"
  { echo '<a href="../a/index.html">'; seq -f '<img src="../pics/p%04g.jpg">' 0 1999; } >"$site/b/page.html"
  echo "crawler, median of $runs runs${mode:+, in its window}"
  crawler_row "1 page, 50,000 pictures" "$server/crawl/big/index.html" "${mode[@]}"
  crawler_row "2 pages in a ../ cycle, 2,000 pictures" "$server/crawl/a/index.html" "${mode[@]}"
}

crawler_row() { # title link [--window]
  local title=$1 link=$2 out r times="" peak=0 pause=-1 kb ms
  shift 2
  for ((r = 0; r < runs; r++)); do
    out=$(timeout 300 "$bench_bin" --crawl "$@" "$link" 3 2>"$work/crawler.log") ||
      { echo "crawler: $title did not end" >&2; cat "$work/crawler.log" >&2; exit 1; }
    times+="$(awk '/^seconds:/ { print $2 }' <<<"$out") "
    kb=$(awk '/^peak memory:/ { print int($3 * 1024) }' <<<"$out")
    [ "$kb" -gt "$peak" ] && peak=$kb
    ms=$(awk '/^longest pause/ { print $(NF - 1) }' <<<"$out")
    [ -n "$ms" ] && [ "$ms" -gt "$pause" ] && pause=$ms
  done
  local sorted found
  sorted=$(tr ' ' '\n' <<<"$times" | grep . | sort -g)
  if [ "$pause" -ge 0 ]; then
    found="longest pause $pause ms"
  else
    found="$(awk '/^pages fetched:/ { print $3 }' <<<"$out") pages"
  fi
  printf '  %-40s %s, %s of %s listed distinct, %.3f s (%.3f to %.3f), peak memory %.1f MB\n' \
    "$title" "$found" \
    "$(awk '/^distinct pictures:/ { print $3 }' <<<"$out")" \
    "$(awk '/^pictures listed:/ { print $3 }' <<<"$out")" \
    "$(median <<<"$sorted")" "$(head -1 <<<"$sorted")" "$(tail -1 <<<"$sorted")" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
}

[ "${HARROWIN_BENCH_CRAWL:-1}" = 0 ] || crawler_rows
