#!/usr/bin/env bash
# make_seeds.sh BUILD_DIR: makes the seed inputs of fuzz/seeds/ with the
# project's own tools: the demo tree, empty bases from make_jam_area and
# make_squish_area, and bases holding one and two daily reports posted by the
# built brevlin. Run it when a format changes; the fuzzer grows the corpora
# (fuzz/corpus/*.tar.gz) from them.
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/make_demo_tree" "$work/demo"
c="$work/demo/c"
export IM='C:\IM' BREVLIN_DRIVE_C="$c"
"$build/tools/make_jam_area" "$c/mail/jam/stats"
"$build/tools/make_squish_area" "$c/mail/squish/stats"
"$build/tools/make_squish_area" "$work/limited" 2 0

# Joins files into one input, the parts separated as input_parts.h says; a
# missing file is an empty part.
pack() {
  python3 - "$@" <<'PY'
import os, sys
out, files = sys.argv[1], sys.argv[2:]
marker = b"\n#==brevlin-part==#\n"
parts = [open(f, "rb").read() if os.path.exists(f) else b"" for f in files]
os.makedirs(os.path.dirname(out), exist_ok=True)
open(out, "wb").write(marker.join(parts))
PY
}

areas() {  # $1: seed name
  local s="$c/mail/squish/stats" j="$c/mail/jam/stats" n="$c/mail/netmail"
  for kind in read post; do
    pack "$here/seeds/jam_$kind/$1" "$j.jhr" "$j.jdt" "$j.jdx" "$j.jlr"
    pack "$here/seeds/squish_$kind/$1" "$s.sqd" "$s.sqi" "$s.sql"
    pack "$here/seeds/msg_dir_$kind/$1" "$n/1.msg" "$n/2.msg" "$n/3.msg" "$n/5.msg" "$n/12.msg" "$n/lastread"
  done
}

areas empty
pack "$here/seeds/squish_post/limited-empty" "$work/limited.sqd" "$work/limited.sqi" "$work/limited.sql"
post() {
  for dir in bbs bbs/jam-echo bbs/squish-local; do
    echo "Sunday December 20, 2026" >"$c/$dir/brevlin.dat"
    (cd "$c/$dir" && "$build/src/stats/brevlin" </dev/null >/dev/null)
  done
}
post
areas one-report
post
areas two-reports

# The generator's own files, as the demo lays them out, on the day after the
# one brevlin.dat remembers (the harness's clock says December 21, 2026).
printf 'Sunday December 20, 2026\r\n' >"$c/bbs/brevlin.dat"
for dir in bbs bbs/jam-echo bbs/squish-local; do
  name=$(echo "$dir" | tr / -)
  printf 'Sunday December 20, 2026\r\n' >"$c/$dir/brevlin.dat"
  pack "$here/seeds/generator/$name" "$c/$dir/BREVLIN.CFG" "$c/$dir/brevlin.dat" "$c/im/FD.SYS" \
    "$c/im/LASTCALL.IM" "$c/im/LASTCALL.002" "$c/im/LASTCALL.003" "$c/im/LASTCALL.004" \
    "$c/im/LASTCALL.005" "$c/im/LASTCALL.006" "$c/im/LASTCALL.007" "$c/im/LASTCALL.008"
done

# Keys: cursor and function keys of each terminal kind, a UTF-8 letter, a lone Esc.
keys="$here/seeds/key_decoder"
mkdir -p "$keys"
printf '\x00\x1b[A\x1b[1;5C\x1bOP\x1b[15~\x1b[[A\x1b[H\xc3\xa9q\x1b' >"$keys/mixed-bytewise"
printf '\x07\x1b[5~\x1b[1;5F\x1bOR\x1b[3~x\xe2\x94\x80\x1b[200~' >"$keys/mixed-in-pieces"

# The earlier text layout of BREVLIN.CFG.
old="$here/seeds/old_config"
mkdir -p "$old"
printf 'C:\\BBS\\DISPLAY\\BREVLIN.ANS\r\nC:\\BBS\\DISPLAY\\BREVLIN.ASC\r\nNX\r\nY\r\n2:280/1234\r\n\x1a' >"$old/five-lines"
printf 'H:\\GFX\\STATS.ANS\nH:\\TXT\\STATS.ASC\nRA\nn\n1:2/3.4\n' >"$old/lf-lines"

# The history: the demo's six weeks and the day each post above added, and
# the same damaged as a hand or a crash leaves it.
history="$here/seeds/history"
mkdir -p "$history"
cp "$c/bbs/brevlin-history.csv" "$history/demo-weeks"
cp "$c/bbs/jam-echo/brevlin-history.csv" "$history/one-run" 2>/dev/null || true
h='date,calls_in,calls_out,bbs_calls,files_received,files_sent,files_requested,kbytes_received,kbytes_sent'
printf '%s\r\n2026-12-19,41,17,9,12,30,2,2048,-5\r\n\r\n2026-12-20, 3 ,0,0,0,0,0,0,0\r\n' "$h" >"$history/crlf-blanks"
printf '%s\n2026-12-18,1,2,3,4,5,6,7,8\n2026-12-18,9,9,9,9,9,9,9,9\n2026-02-30,1,1,1,1,1,1,1,1\n2026-12-19,65536,0,0,0,0,0,0,0\n2026-12-20,1,2,3,4,5,6,2097152,-2097153\n2026-12-2' "$h" >"$history/damaged-cut-short"
printf '2026-12-17,1,2,3,4,5,6,7,8\n%s\n0001-01-01,0,0,0,0,0,0,0,0\n9999-12-31,65535,65535,65535,65535,65535,65535,2097151,-2097152\n\t2026-12-20,1,2,3,4,5,6,7\n' "$h" >"$history/edges-out-of-order"

# Character sets: a CHRS or CHARSET line (the first byte is the output's
# width) and a text in that set, from the names FidoNet programs write.
charset="$here/seeds/charset"
mkdir -p "$charset"
chrs() {  # name, width byte, control line, text
  printf '%s%s\n#==brevlin-part==#\n%s' "$2" "$3" "$4" >"$charset/$1"
}
chrs latin1 'O' 'CHRS: LATIN-1 2' $'Gr\xfc\xdfe aus M\xfcnchen, \xa9 caf\xe9 \x8d weiter'
chrs cp866 '(' 'CHRS: CP866 2' $'\x8f\xe0\xa8\xa2\xa5\xe2 \x8d \xac\xa8\xe0 \x1b[31m'
chrs cp850 'P' 'CHARSET: CP850 2' $'\x81ber \x9b \xd0 \x0d'
chrs utf8 '#' 'CHRS: UTF-8 4' $'\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\x9b[2J \xed\xa0\x80 \xc0\xaf \xe2\x82'
chrs ibmpc 'Q' 'CHRS: IBMPC 2' $'\xc9\xcd\xcd\xbb \x07\x08 \xb0\xb1\xb2 \x7f'
chrs koi8 'K' 'chrs: koi8-r 2' $'\xf0\xd2\xc9\xd7\xc5\xd4 \x8d'
chrs unknown 'x' 'CHRS: NOSUCHSET 2' $'plain \xff\xfe'
