#!/usr/bin/env bash
# Runs the benchmarks on a release build: posting, saving and reading for each
# store, each with its baseline, brevmsg's show and list, the peak resident
# size of reading bases of growing size, and the generator's run on the demo
# tree against --version. With --large, only the reading of a JAM base of
# 130 000 messages (about 330 MB, in $TMPDIR), far larger than the cache.
#   bash bench/run.sh [BUILD_DIR] [--large] [benchmark flags]
#   (make bench runs it on build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/release}" && pwd)
[ $# -gt 0 ] && shift
large=0
if [ "${1:-}" = --large ]; then
  large=1
  shift
fi
bench="$build/bench/brevlin_bench"

# Single times move with the load of the machine: each group says what it was.
load() { echo "== load before $1: $(cut -d' ' -f1-3 /proc/loadavg)"; }

# Reading and saving are measured against baselines whose times move by tens
# of per cent between runs on a busy machine: those groups run 15 times each,
# interleaved with their baselines, and the least time of each is the figure
# (the "_least" rows; mean and median beside it).
repeated='^(read|read_view|save|show|list|show_number|show_last)/|^baseline/(plain_read|minimal_read|plain_create|guarded_create)'
run_repeated() {
  "$bench" --benchmark_counters_tabular=true --benchmark_filter="$repeated" \
    --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
}

if [ $large = 1 ]; then
  load "reading the large base"
  BREVLIN_BENCH_LARGE=1 run_repeated "$@"
  exit 0
fi

# The demo trees give the generator's runs their inputs, made as tools/demo.sh
# makes them but before any run, so that the day's report is still to post:
# one with six weeks of history, one with three years (the run that writes
# the statistics page). Each timed run starts from a copy of its tree.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
make_tree() {
  local dir=$1
  shift
  "$build/tools/make_demo_tree" "$dir" "$@" &&
    "$build/tools/make_jam_area" "$dir/c/mail/jam/stats" &&
    "$build/tools/make_squish_area" "$dir/c/mail/squish/stats"
}
if make_tree "$demo/six-weeks" >/dev/null && make_tree "$demo/three-years" --history-days 1096 >/dev/null; then
  export IM='C:\IM' BREVLIN_BENCH_BIN="$build" BREVLIN_BENCH_DEMO="$demo/six-weeks" \
    BREVLIN_BENCH_DEMO_HISTORY="$demo/three-years"
fi

load "posting and the generator"
"$bench" --benchmark_counters_tabular=true --benchmark_filter="-$repeated" "$@"
load "reading, saving and brevmsg"
run_repeated "$@"
load "the resident sizes"
for store in msg jam squish; do
  # *.MSG numbers stop at 31999.
  case $store in
    msg) sizes="1000 10000 30000" ;;
    jam) sizes="1000 10000 100000" ;;
    squish) sizes="1000 10000 100000" ;;
  esac
  for n in $sizes; do "$bench" --rss "$store" "$n"; done
done
