#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need when they are
# missing: the compiler and CMake, GoogleTest and Google Benchmark, tmux for
# the screen tests, mutt and the tosser crashmail that read and export what
# brevmsg writes, python3 for the JSON checks, clang-format for the format
# check, man-db and groff for the manual page check, dpkg-dev for the Debian
# package and lintian to check it, file for the check that installed programs
# are stripped, setpriv
# (util-linux) for the tests that run a program as the user nobody, the i386 build of jamnntpd, the NNTP gateway that reads our JAM
# bases in a peer test (its amd64 build misreads JAM index files), and
# chromium and tidy for the checks of the statistics page, binkd and
# faketime for the test of brevlin on real binkd sessions under a fake
# clock, clang with its libFuzzer runtime for the fuzz harnesses, and
# clang-tidy for the check of the sources. As root it
# installs them; otherwise it says what is missing and goes on (the peer test
# then skips).
# With --build, only what building the programs needs (the compiler, CMake,
# make): all that `make demo` asks for.
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
if [ "${1:-}" != --build ]; then
command -v tmux >/dev/null || need+=(tmux)
command -v mutt >/dev/null || need+=(mutt)
command -v crashmail >/dev/null || need+=(crashmail)
command -v python3 >/dev/null || need+=(python3)
command -v clang-format >/dev/null || need+=(clang-format)
command -v iconv >/dev/null || need+=(libc-bin)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev libgmock-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
command -v lintian >/dev/null || need+=(lintian)
command -v setpriv >/dev/null || need+=(util-linux)
[ -x /usr/sbin/jamnntpd ] || need+=(jamnntpd:i386)
[ -x /usr/bin/chromium ] || need+=(chromium)
[ -x /usr/bin/tidy ] || need+=(tidy)
[ -x /usr/sbin/binkd ] || need+=(binkd)
[ -e /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 ] || need+=(faketime)
command -v clang++ >/dev/null || need+=(clang)
command -v clang-tidy >/dev/null || command -v clang-tidy-14 >/dev/null || need+=(clang-tidy)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need+=(libclang-rt-14-dev)
fi
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (run as root to install): ${need[*]}" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
case " ${need[*]} " in
  *:i386*) dpkg --add-architecture i386 ;;
esac
apt-get update -qq
apt-get install -y -qq "${need[@]}"
