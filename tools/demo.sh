#!/usr/bin/env bash
# make demo: builds a small BBS tree, runs the generator on it, and shows what
# it wrote: the plain-text bulletin, where the ANSI one is, and the daily
# report it posted into a *.MSG netmail area, a JAM echomail base and a Squish
# local base, each read back with brevmsg.
#   bash tools/demo.sh BUILD_DIR DEMO_DIR
set -euo pipefail

build=$(cd "${1:-build/programs}" && pwd)
demo=${2:-build/demo}

rm -rf "$demo"
"$build/tools/make_demo_tree" "$demo"
root=$(cd "$demo" && pwd)
drive="$root/c"
export IM='C:\IM' BREVLIN_DRIVE_C="$drive"
# The MSGID serials of the three configurations are kept with the demo, not in
# the user's ~/.local/state.
export BREVLIN_STATE_DIR="$root/state"
# For the benchmarks: the same drive and IM, and where the generator runs.
printf 'IM=%q\nBREVLIN_DRIVE_C=%q\nDEMO_RUN_DIR=c/bbs\n' "$IM" "$drive" >"$root/demo.env"

# The JAM and Squish bases exist before the generator posts into them: it
# never creates a base.
"$build/tools/make_jam_area" "$drive/mail/jam/stats"
"$build/tools/make_squish_area" "$drive/mail/squish/stats"

page="$root/stats.html"
for dir in bbs bbs/jam-echo bbs/squish-local; do
  echo "== brevlin, run in C:\\${dir//\//\\} with drive C: mapped to $drive"
  # Piped, so the status texts come as plain lines and the waits are skipped.
  # The first configuration also writes the statistics page and adds the
  # week's calls to its report.
  args=()
  [ "$dir" = bbs ] && args=(--html "$page" --week-line)
  (cd "$drive/$dir" && "$build/src/stats/brevlin" "${args[@]}" </dev/null | cat)
  echo
done

echo "== the plain-text bulletin, $drive/bbs/display/brevlin.txt (code page 437)"
iconv -f CP437 -t UTF-8 "$drive/bbs/display/brevlin.txt" | tr -d '\r'
echo
echo "== the ANSI bulletin is $drive/bbs/display/brevlin.ans"
echo "   (show it with: iconv -f CP437 -t UTF-8 $drive/bbs/display/brevlin.ans)"

echo
echo "== the history of C:\\BBS, $drive/bbs/brevlin-history.csv, the last days and the months"
(cd "$drive/bbs" && "$build/src/stats/brevlin" --history) | tail -n 8

brevmsg="$build/src/reader/brevmsg"
for area in 'FC:\MAIL\NETMAIL' 'JC:\MAIL\JAM\STATS' 'SC:\MAIL\SQUISH\STATS'; do
  echo
  echo "== the daily report in $area, read back with: brevmsg list/show '$area'"
  "$brevmsg" list "$area"
  number=$("$brevmsg" list --json "$area" | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["number"])')
  "$brevmsg" show --kludges "$area" "$number"
done

echo
echo "== the statistics page for the BBS's web site: $page"
