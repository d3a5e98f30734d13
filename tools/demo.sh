#!/usr/bin/env bash
# make demo: builds a small BBS tree, runs the generator on it once, and shows
# what it wrote: the plain-text bulletin, where the ANSI one is, and the daily
# report it posted into the *.MSG netmail area.
#   bash tools/demo.sh BUILD_DIR DEMO_DIR
set -euo pipefail

build=$(cd "${1:-build/release}" && pwd)
demo=${2:-build/demo}

rm -rf "$demo"
"$build/tools/make_demo_tree" "$demo"
root=$(cd "$demo" && pwd)
drive="$root/c"

echo "== brevlin, run in $drive/bbs with drive C: mapped to $drive"
(
  cd "$drive/bbs"
  # Piped, so the status texts come as plain lines and the waits are skipped.
  IM='C:\IM' BREVLIN_DRIVE_C="$drive" "$build/src/stats/brevlin" </dev/null | cat
)

echo
echo "== the plain-text bulletin, $drive/bbs/display/brevlin.txt (code page 437)"
iconv -f CP437 -t UTF-8 "$drive/bbs/display/brevlin.txt" | tr -d '\r'

echo
echo "== the ANSI bulletin is $drive/bbs/display/brevlin.ans"
echo "   (show it with: iconv -f CP437 -t UTF-8 $drive/bbs/display/brevlin.ans)"

echo
echo "== the daily report posted into $drive/mail/netmail"
for message in "$drive"/mail/netmail/*.msg; do
  python3 - "$message" <<'PY'
import struct, sys

data = open(sys.argv[1], "rb").read()

def text(raw):
    return raw.split(b"\0", 1)[0].decode("cp437")

(dest_node, orig_node, _cost, orig_net, dest_net, dest_zone, orig_zone,
 dest_point, orig_point, _reply, attributes, _next) = struct.unpack_from("<12H", data, 166)
print(sys.argv[1].rsplit("/", 1)[-1])
print("  From:    %s (%d:%d/%d.%d)" % (text(data[0:36]), orig_zone, orig_net, orig_node, orig_point))
print("  To:      %s (%d:%d/%d.%d)" % (text(data[36:72]), dest_zone, dest_net, dest_node, dest_point))
print("  Subject: %s" % text(data[72:144]))
print("  Date:    %s" % text(data[144:164]))
print("  Attributes: 0x%04X" % attributes)
print("  ---")
body = data[190:].split(b"\0", 1)[0].decode("cp437")
for line in body.split("\r")[:-1]:
    print("  " + line.replace("\x01", "^A").replace("\n", ""))
PY
done
