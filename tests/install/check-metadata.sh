#!/usr/bin/env bash
# The window's desktop entry and AppStream file as software centres read them:
#   check-metadata.sh DESKTOP_ENTRY METAINFO VERSION RELEASE_DATE PICTURES_DIR
# The entry passes desktop-file-validate without a message; the AppStream file
# passes appstreamcli validate (no network) without an error, its warnings
# shown; its id is the entry's, its release the project's version and date,
# and it shows every picture of PICTURES_DIR (docs/*.png). Exits 77 (skipped)
# when a validator is not installed.
set -euo pipefail
entry=$1 metainfo=$2 version=$3 date=$4 pictures=$5
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (packages desktop-file-utils and appstream; see scripts/setup.sh)" >&2
    exit 77
  fi
done

if ! messages=$(desktop-file-validate "$entry" 2>&1) || [ -n "$messages" ]; then
  fail "desktop-file-validate $(basename "$entry"):
$messages"
fi

status=0
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || status=$?
echo "$report"
echo "(appstreamcli's warnings and infos are listed in the README, \"Debian packages\"; only errors fail)"
# Errors fail; warnings, infos and pedantic notes are shown above.
if grep -q '^E:' <<<"$report"; then
  fail "appstreamcli validate found errors in $(basename "$metainfo")"
elif [ "$status" -ne 0 ] && ! grep -q '^W:' <<<"$report"; then
  fail "appstreamcli validate ended with status $status"
fi

id=$(basename "$entry" .desktop)
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not the desktop entry's, $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "the AppStream file does not launch $id.desktop"
grep -q "<release version=\"$version\" date=\"$date\"" "$metainfo" \
  || fail "the AppStream release is not $version of $date"
mime=$(sed -n 's/^MimeType=\(.*\);$/\1/p' "$entry")
grep -q "<mediatype>$mime</mediatype>" "$metainfo" || fail "the AppStream file does not name $mime, which the entry opens"
for picture in "$pictures"/*.png; do
  [ -e "$picture" ] || continue
  grep -q "<image>[^<]*/$(basename "$picture")</image>" "$metainfo" \
    || fail "the AppStream file shows no screenshot $(basename "$picture")"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "Desktop entry and AppStream file OK: $id $version ($date)"
