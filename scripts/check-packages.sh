#!/usr/bin/env bash
# The package step of the test command: builds both Debian packages
# (scripts/package.sh), runs lintian on them, installs them as a user would,
# first an earlier version and then this one over it, runs what they install,
# and purges them again:
#   scripts/check-packages.sh SCRATCH_DIR
# Runs as root on a machine where neither package is installed. It leaves the
# machine as it found it: the packages, and any package apt installed for
# them, are purged again, also when a check fails; a failure ends the step
# with status 1 and a line "FAIL: package step: ...".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$1
dist=$root/dist
export DEBIAN_FRONTEND=noninteractive
started=$SECONDS

ours=(tamaro tamaro-header)
failures=0
fail() { echo "FAIL: package step: $*" >&2; failures=$((failures + 1)); }
stop() {
  echo "FAIL: package step: $*" >&2
  exit 1
}
# Whether dpkg knows the package in any state but not installed (config files left too).
present() {
  local state
  state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) || return 1
  [ "${state:1:1}" != n ]
}
# A part's title, with the step's time so far.
phase() { echo "-- $1 ($((SECONDS - started)) s so far)"; }
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^.i/ { print $2 }' | sort; }

[ "$(id -u)" -eq 0 ] || stop "installing the packages needs root"
for package in "${ours[@]}"; do
  if present "$package"; then
    stop "$package is already installed here; the step installs and purges its own"
  fi
done
rm -rf "$scratch"
mkdir -p "$scratch"

phase "packages"
# A folder of other files, or the sources, given as the build folder is left whole.
mkdir -p "$scratch/not-a-build"
touch "$scratch/not-a-build/keep"
for folder in "$scratch/not-a-build" "$root" "$root/scripts/.."; do
  status=0
  bash "$root/scripts/package.sh" "$folder" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "scripts/package.sh $folder ended with status $status, not 2"
done
[ -f "$scratch/not-a-build/keep" ] && [ -f "$root/scripts/package.sh" ] || stop "scripts/package.sh removed a folder of other files"
bash "$root/scripts/package.sh" >"$scratch/package.log" 2>&1 || {
  tail -n 40 "$scratch/package.log" >&2
  stop "scripts/package.sh failed (the end of its log above)"
}
debs=("$dist"/tamaro_*.deb "$dist"/tamaro-header_*.deb)
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || stop "scripts/package.sh made no $deb"
done
version=$(dpkg-deb -f "${debs[0]}" Version)
echo "${debs[*]##*/}"

phase "lintian"
# Errors fail; the tags lintian shows, infos too, are the ones the README's
# "Debian packages" names in its item "lintian's infos", no more and no fewer.
report=$(lintian -I --fail-on error --tag-display-limit 0 "${debs[@]}" 2>&1) || {
  echo "$report" >&2
  stop "lintian found errors (above)"
}
echo "$report"
reported=$(sed -n 's/^[EWIPX]: [^:]*: \([a-z0-9][a-z0-9+.-]*\).*/\1/p' <<<"$report" | sort -u)
named=$(sed -n '/^## Debian packages/,/^## /p' "$root/README.md" \
  | awk "/^- lintian's infos/ { inside = 1; print; next } /^(- |\$)/ { inside = 0 } inside" \
  | grep -o '`[a-z][a-z0-9-]*`' | tr -d '`' | sort -u)
[ "$reported" = "$named" ] || fail "lintian reports [$(echo $reported)], the README names [$(echo $named)]"

# The earlier version the install goes over: the same packages, numbered lower.
earlier=$version~earlier
mkdir -p "$scratch/earlier"
for deb in "${debs[@]}"; do
  tree=$scratch/earlier/tree
  rm -rf "$tree"
  dpkg-deb -R "$deb" "$tree"
  sed -i -e "s/^Version: .*/Version: $earlier/" -e "s/(= $version)/(= $earlier)/g" "$tree/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$tree" "$scratch/earlier/$(basename "$deb")" >/dev/null
done
rm -rf "$scratch/earlier/tree"

# A made-up user's settings, which neither installing nor purging may touch.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
settings="$XDG_CONFIG_HOME/Tamaro Utils"
mkdir -p "$settings"
printf '[RecentFiles]\nfile1=/home/user/game.vb\n' >"$settings/Tamaro Utils.conf"
settings_before=$(cd "$settings" && find . -type f -exec md5sum {} + | sort)

before=$(installed_packages)
cleanup() {
  local status=$? added
  for package in "${ours[@]}"; do
    if present "$package"; then
      apt-get purge -y "${ours[@]}" >>"$scratch/apt.log" 2>&1 || echo "FAIL: package step: could not purge ${ours[*]}" >&2
      break
    fi
  done
  # Whatever apt installed for them goes too: the packages this step's apt
  # runs set up that were not installed before (not others' installs meanwhile).
  added=$(sed -n 's/^Setting up \([^: ]*\).*/\1/p' "$scratch/apt.log" 2>/dev/null | sort -u \
    | comm -23 - <(echo "$before") | grep -vx -e tamaro -e tamaro-header || true)
  if [ -n "$added" ]; then
    # shellcheck disable=SC2086
    apt-get purge -y $added >>"$scratch/apt.log" 2>&1 || echo "FAIL: package step: could not purge $added" >&2
  fi
  if [ "$status" -ne 0 ] && [ -f "$scratch/apt.log" ]; then
    echo "-- the end of apt's log:" >&2
    tail -n 15 "$scratch/apt.log" >&2
  fi
}
trap cleanup EXIT

phase "install $earlier, then $version over it"
apt-get install -y "$scratch"/earlier/*.deb >"$scratch/apt.log" 2>&1 || {
  tail -n 20 "$scratch/apt.log" >&2
  stop "apt-get install of the earlier packages failed"
}
apt-get install -y "${debs[@]}" >>"$scratch/apt.log" 2>&1 || {
  tail -n 20 "$scratch/apt.log" >&2
  stop "apt-get install ./dist/*.deb failed"
}
for package in "${ours[@]}"; do
  [ "$(dpkg-query -W -f='${Version}' "$package")" = "$version" ] || fail "$package $version did not replace $earlier"
done

phase "the installed programs"
[ "$(command -v tamaro)" = /usr/bin/tamaro ] || fail "tamaro is not /usr/bin/tamaro on the PATH"
out=$(tamaro --version 2>&1) || true
[ "$out" = "tamaro $version" ] || fail "tamaro --version printed '$out', not 'tamaro $version'"
out=$(QT_QPA_PLATFORM=offscreen tamaro-header --version 2>&1) || true
[ "$out" = "tamaro-header $version" ] || fail "tamaro-header --version printed '$out', not 'tamaro-header $version'"

# An image with a title, read from another folder through a link of the user's.
rom=$scratch/game.vb
head -c 1024 /dev/zero >"$rom"
printf 'PACKAGED TITLE      ' | dd of="$rom" conv=notrunc bs=1 seek=$((1024 - 544)) status=none
out=$(tamaro info "$rom" 2>&1) || fail "tamaro info $rom failed"
grep -q 'PACKAGED TITLE' <<<"$out" || fail "tamaro info did not show the title:
$out"
ln -s /usr/bin/tamaro "$scratch/my-tamaro"
out=$(cd / && env PATH=/nonexistent "$scratch/my-tamaro" info "$rom" 2>&1) \
  || fail "tamaro through a link of the user's, from /, failed:
$out"

for page in tamaro tamaro-header; do
  man -w "$page" >/dev/null || fail "man -w $page finds no manual page"
done

# The tool and everything it depends on, all the way down: no Qt Gui or
# Widgets, no X11.
dpkg-query -W -f='${Depends}\n' tamaro
chain=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances tamaro | grep -v '^ ' | sort -u)
gui=$(grep -E '^(libqt6gui|libqt6widgets|libqt6opengl|libx11|libxcb|libxext|libxrender|libgl1|libegl)' <<<"$chain" || true)
[ -z "$gui" ] || fail "tamaro's dependencies pull in $(echo $gui)"
echo "tamaro pulls $(wc -l <<<"$chain") packages, none of Qt Gui, Widgets or X11"

phase "purge"
files=$(dpkg -L "${ours[@]}" | sort -u)
apt-get purge -y "${ours[@]}" >>"$scratch/apt.log" 2>&1 || stop "apt-get purge ${ours[*]} failed"
for package in "${ours[@]}"; do
  ! present "$package" || fail "dpkg still knows $package after the purge"
done
left=$(while read -r path; do
  [ "$path" = /. ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder stays where another package has it too (/usr/bin...).
    dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    echo "$path"
  fi
done <<<"$files")
[ -z "$left" ] || fail "files of the packages left after the purge: $(echo $left)"
for folder in /usr/lib/*/tamaro-header /usr/lib/tamaro-header /usr/share/doc/tamaro /usr/share/doc/tamaro-header; do
  [ ! -e "$folder" ] || fail "$folder is left after the purge"
done

settings_after=$(cd "$settings" && find . -type f -exec md5sum {} + | sort)
[ "$settings_before" = "$settings_after" ] || fail "the user's settings changed"

if [ "$failures" -ne 0 ]; then
  stop "$failures checks failed (above)"
fi
echo "Packages OK: ${debs[*]##*/} built, lintian-clean of errors, installed over $earlier, run and purged in $((SECONDS - started)) s"
