#!/usr/bin/env bash
# make install / uninstall / deb from an already built tree, into a
# temporary directory, and the installed brevlin on the demo tree.
#   bash install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# make with the build step taken as done: the tree is built already.
mk() { make --no-print-directory -C "$src" -o build BUILD_DIR="$build" "$@"; }

programs="brevlin brevset brevconv brevmsg"
pages="man1/brevlin.1.gz man1/brevset.1.gz man1/brevconv.1.gz man1/brevmsg.1.gz man5/brevlin.5.gz"
examples="brevlin.env crontab.example"
units="brevlin.service brevlin.timer brevlin@.service brevlin@.timer"
count() { "$bin/brevmsg" count "$1" | cut -d' ' -f1; }  # AREA: its number of messages
expected_files() {  # PREFIX: the files an install under PREFIX writes
  for p in $programs; do echo "$1/bin/$p"; done
  for m in $pages; do echo "$1/share/man/$m"; done
  echo "$1/share/doc/brevlin/README.md"
  echo "$1/share/doc/brevlin/copyright"
  echo "$1/share/doc/brevlin/changelog.gz"
  for e in $examples; do echo "$1/share/doc/brevlin/examples/$e"; done
  for u in $units; do echo "$1/lib/systemd/system/$u"; done
}

# --- make install DESTDIR=... PREFIX=/usr/local: the FHS layout, nothing else.
root="$tmp/root"
mk install DESTDIR="$root" >"$tmp/install.log"
diff <(expected_files /usr/local | sort) <(cd "$root" && find . -type f | sed 's|^\.||' | sort) ||
  fail "make install: the files under DESTDIR differ from the expected layout"
for p in $programs; do
  [ -x "$root/usr/local/bin/$p" ] || fail "$p is not executable"
  file "$root/usr/local/bin/$p" | grep -q 'not stripped' && fail "$p is installed unstripped"
done
# The installed examples name the programs where this install put them.
for e in share/doc/brevlin/examples/crontab.example lib/systemd/system/brevlin.service \
  lib/systemd/system/brevlin@.service; do
  grep -q '/usr/local/bin/brevlin' "$root/usr/local/$e" ||
    fail "the installed $e does not call /usr/local/bin/brevlin"
  grep -q '@BINDIR@' "$root/usr/local/$e" && fail "$e keeps @BINDIR@"
done
"$root/usr/local/bin/brevlin" --version | grep -qx 'brevlin 3.00' || fail "installed brevlin --version"

# --- every manual page formats without a warning.
for m in $pages; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/local/share/man/$m" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings -l $m: $warnings"
done

# --- the installed brevlin on the demo tree, as the installed examples run
# it: installed under a prefix of its own (no DESTDIR), so that the program
# paths in the examples are the ones to run, unchanged.
prefix="$tmp/prefix"
mk install PREFIX="$prefix" >"$tmp/install-prefix.log"
bin="$prefix/bin"
examples_dir="$prefix/share/doc/brevlin/examples"
demo="$tmp/demo"
"$build/tools/make_demo_tree" "$demo"
drive="$demo/c"
"$build/tools/make_jam_area" "$drive/mail/jam/stats"
run_env=(env -i PATH=/usr/bin:/bin HOME="$tmp/home" BREVLIN_STATE_DIR="$tmp/state")

check=$(cd "$drive/bbs" && "${run_env[@]}" IM='C:\IM' BREVLIN_DRIVE_C="$drive" "$bin/brevlin" --check) ||
  fail "brevlin --check on the demo tree: exit $?"$'\n'"$check"
grep -q '^brevlin --check: a run would succeed$' <<<"$check" || fail "--check verdict: $check"
if grep -q '^FAIL' <<<"$check"; then fail "--check on the demo tree has failing lines: $check"; fi

# The installed crontab line; only the BBS's own directory is the demo's.
cron_line=$(grep -m1 '^\*/10 ' "$examples_dir/crontab.example" | cut -d' ' -f6-)
cron_line=${cron_line//\/srv\/bbs\/c/$drive}
before=$(count "F$drive/mail/netmail")
out=$("${run_env[@]}" sh -c "$cron_line" 2>&1) || fail "the crontab line: exit $?: $out"
[ -z "$out" ] || fail "the crontab line printed something (cron would mail it): $out"
after=$(count "F$drive/mail/netmail")
[ "$after" -eq $((before + 1)) ] || fail "the crontab line posted no report ($before -> $after)"
[ -s "$drive/bbs/display/brevlin.txt" ] || fail "the crontab line wrote no bulletin"

# The service's ExecStart, in the JAM configuration, with the example's
# environment file read as systemd reads it (quoted values, no expansion).
envfile="$tmp/brevlin.env"
sed "s|/srv/bbs/c|$drive|" "$examples_dir/brevlin.env" >"$envfile"
exec_start=$(sed -n 's/^ExecStart=//p' "$prefix/lib/systemd/system/brevlin@.service")
out=$(cd "$drive/bbs/jam-echo" && set -a && . "$envfile" && set +a &&
  "${run_env[@]}" IM="$IM" BREVLIN_DRIVE_C="$BREVLIN_DRIVE_C" $exec_start 2>&1) ||
  fail "the service's ExecStart: exit $?: $out"
[ -z "$out" ] || fail "the service's ExecStart printed: $out"
[ "$(count "J$drive/mail/jam/stats")" -eq 1 ] ||
  fail "the service's ExecStart posted no report into the JAM base"

# --- make uninstall removes every installed file and the documentation directory.
mk uninstall >"$tmp/uninstall-prefix.log"
[ -z "$(find "$prefix" -type f)" ] || fail "make uninstall left files under its prefix"
mk install DESTDIR="$root" >"$tmp/install.log"
mk uninstall DESTDIR="$root" >"$tmp/uninstall.log"
left=$(cd "$root" && find . -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
[ ! -e "$root/usr/local/share/doc/brevlin" ] || fail "make uninstall left share/doc/brevlin"

# --- make deb: the same files under /usr; installs into and purges from a
# dpkg database of its own without leaving a file behind.
mk deb DEB_DIR="$tmp/deb" >"$tmp/deb.log" 2>&1 || { cat "$tmp/deb.log" >&2; fail "make deb"; }
deb=$(ls "$tmp"/deb/brevlin_*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  fail "make deb made no brevlin_*.deb"
else
  [ "$(dpkg-deb --field "$deb" Package)" = brevlin ] || fail "package name"
  [ "$(dpkg-deb --field "$deb" Version)" = 3.00 ] || fail "package version"
  # Debian's own checker finds no error in it (tools/install-deps.sh installs
  # lintian; without it the check is skipped with a word).
  if command -v lintian >/dev/null; then
    errors=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep '^E: ' || true)
    [ -z "$errors" ] || fail "lintian finds errors in the package:"$'\n'"$errors"
  else
    echo "install test: lintian is not installed, the package is not checked by it"
  fi
  contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\.||' | sort)
  diff <(expected_files /usr | sort) <(echo "$contents") ||
    fail "dpkg-deb --contents differs from the expected files under /usr"
  dpkg_root="$tmp/dpkg"
  mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
  touch "$dpkg_root/var/lib/dpkg/status"
  dpkg_=(dpkg --root="$dpkg_root" --force-not-root --force-depends --force-script-chrootless
    --log=/dev/null)
  "${dpkg_[@]}" -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg -i"; }
  [ -x "$dpkg_root/usr/bin/brevlin" ] || fail "dpkg -i installed no /usr/bin/brevlin"
  "${dpkg_[@]}" --purge brevlin >>"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg --purge"; }
  left=$(cd "$dpkg_root" && find usr -type f 2>/dev/null || true)
  [ -z "$left" ] || fail "dpkg --purge left: $left"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install, manual pages, demo runs, uninstall and package: ok"
