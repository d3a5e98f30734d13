#!/usr/bin/env bash
# Runs the benchmarks on a release build: posting, saving and reading for each
# store, each with its baseline, the peak resident size of reading bases of
# growing size, and the generator's run on the demo tree against --version.
#   bash bench/run.sh [BUILD_DIR]      (make bench runs it on build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/release}" && pwd)
[ $# -gt 0 ] && shift
bench="$build/bench/brevlin_bench"

# The demo tree gives the generator's run its inputs; its drives are mapped
# the way tools/demo.sh maps them.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
if bash tools/demo.sh "$build" "$demo" >/dev/null 2>&1 && [ -f "$demo/demo.env" ]; then
  set -a
  # shellcheck disable=SC1091
  . "$demo/demo.env"
  set +a
  export BREVLIN_BENCH_BIN="$build" BREVLIN_BENCH_DEMO="$demo/${DEMO_RUN_DIR:-}"
fi

# Reading and saving are measured against baselines whose times move by tens
# of per cent between runs on a busy machine: those groups run 15 times each,
# interleaved with their baselines, and the least time of each is the figure
# (the "_least" rows; mean and median beside it).
repeated='^(read|read_view|save)/|^baseline/(plain_read|plain_create|guarded_create)'
"$bench" --benchmark_counters_tabular=true --benchmark_filter="-$repeated" "$@"
"$bench" --benchmark_counters_tabular=true --benchmark_filter="$repeated" \
  --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true "$@"
for store in msg jam squish; do
  # *.MSG numbers stop at 31999.
  case $store in
    msg) sizes="1000 10000 30000" ;;
    jam) sizes="1000 10000 100000" ;;
    squish) sizes="1000 10000 100000" ;;
  esac
  for n in $sizes; do "$bench" --rss "$store" "$n"; done
done
