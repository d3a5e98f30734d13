#!/bin/sh
# Checks that every C++ file under version control is formatted as the
# project's .clang-format says. Run by `make test`; exit 77 (a skip) outside a
# git checkout or without clang-format.
set -eu
cd "$1"
if [ ! -e .git ]; then
  echo "check-format: $1 is not a git checkout, nothing to check"
  exit 77
fi
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (tools/install-deps.sh installs it as root)"
  exit 77
fi
git ls-files -z -- '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror
