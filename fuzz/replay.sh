#!/usr/bin/env bash
# replay.sh HARNESS DIR...: runs the harness once on every file of the
# directories (its corpus, the inputs of past findings), as a regression test.
set -euo pipefail
harness=$1
shift
inputs=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' file; do inputs+=("$file"); done < <(find "$dir" -type f -print0 | sort -z)
done
if [ ${#inputs[@]} -eq 0 ]; then
  echo "replay: no inputs for $(basename "$harness")" >&2
  exit 1
fi
exec "$harness" -rss_limit_mb=2048 -timeout=30 "${inputs[@]}"
