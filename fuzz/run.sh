#!/usr/bin/env bash
# run.sh BUILD_DIR SECONDS JOBS [HARNESS...]: fuzzes each harness (all when
# none is named) for SECONDS, JOBS harnesses at a time, each from its corpus
# archive fuzz/corpus/HARNESS.tar.gz and its seeds in fuzz/seeds/. Inputs
# that reach new code are merged into the corpus (only those, so it stays
# small), which is packed again, the same inputs giving the same bytes; a
# crash, hang or leak is left in BUILD_DIR/findings/HARNESS/ and makes the
# run fail.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
all=(jam_read squish_read msg_dir_read jam_post squish_post msg_dir_post generator key_decoder old_config
  history charset binkd_log)
harnesses=("${@:-${all[@]}}")
[ $# -gt 0 ] || harnesses=("${all[@]}")

dictionaries() {  # the dictionary files of a harness
  local d="$here/dictionaries"
  case $1 in
    jam_*) echo "$d/common.dict $d/messages.dict $d/jam.dict" ;;
    squish_*) echo "$d/common.dict $d/messages.dict $d/squish.dict" ;;
    msg_dir_*) echo "$d/common.dict $d/messages.dict $d/msg_dir.dict" ;;
    generator) echo "$d/common.dict $d/generator.dict" ;;
    old_config) echo "$d/generator.dict" ;;
    key_decoder) echo "$d/keys.dict" ;;
    history) echo "$d/history.dict" ;;
    charset) echo "$d/charset.dict" ;;
    binkd_log) echo "$d/binkd.dict" ;;
  esac
}

fuzz_one() {
  local name=$1 work="$build/fuzz-work/$1" findings="$build/findings/$1"
  local archive="$here/corpus/$name.tar.gz"
  rm -rf "$work/corpus"
  mkdir -p "$work/new" "$work/corpus" "$findings"
  [ ! -f "$archive" ] || tar -xzf "$archive" -C "$work/corpus"
  # shellcheck disable=SC2046
  cat $(dictionaries "$name") >"$work/dict"
  "$build/fuzz/$name" "$work/new" "$work/corpus" $([ -d "$here/seeds/$name" ] && echo "$here/seeds/$name") \
    -dict="$work/dict" -max_len=32768 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$work/log" 2>&1
  local status=$?
  "$build/fuzz/$name" -merge=1 "$work/corpus" "$work/new" >>"$work/log" 2>&1
  tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -C "$work/corpus" -cf - . |
    gzip -9n >"$archive"
  rm -rf "$work/new" "$work/corpus"
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' | tail -1)
  if [ $status -eq 0 ]; then
    echo "fuzz: $name clean, ${runs:-?} runs"
  else
    echo "fuzz: $name FOUND A FAULT (log $work/log, input in $findings/)"
  fi
  return $status
}

export -f fuzz_one dictionaries
export build seconds here
printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
