#!/usr/bin/env bash
# replay.sh HARNESS INPUT...: runs the harness once on every input, as a
# regression test. An input is a directory (the seeds, the inputs of past
# findings) or a corpus archive (NAME.tar.gz), unpacked for the run.
set -euo pipefail
harness=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=()
for input in "$@"; do
  dir=$input
  if [ -f "$input" ]; then
    dir="$work/$(basename "$input" .tar.gz)"
    mkdir -p "$dir"
    tar -xzf "$input" -C "$dir"
  fi
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$dir" -type f -print0 | sort -z)
done
if [ ${#inputs[@]} -eq 0 ]; then
  echo "replay: no inputs for $(basename "$harness")" >&2
  exit 1
fi
"$harness" -rss_limit_mb=2048 -timeout=30 "${inputs[@]}"
