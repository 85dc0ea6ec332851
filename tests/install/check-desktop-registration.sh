#!/usr/bin/env bash
# Installs a build folder for one user, registers it as the README says, and
# checks that the desktop opens "*.vb" files with Tamaro Header:
#   [CMAKE=cmake] check-desktop-registration.sh BUILD_DIR SCRATCH_DIR
# The user is made up: HOME and the XDG folders lie in SCRATCH_DIR. Exits 77
# (skipped) when a desktop tool the check needs is not installed.
set -euo pipefail
build=$1 scratch=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in xdg-mime update-desktop-database desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (packages xdg-utils and desktop-file-utils; see scripts/setup.sh)" >&2
    exit 77
  fi
done
if [ ! -f /usr/share/mime/packages/freedesktop.org.xml ] \
  || ! grep -q 'type="application/x-virtual-boy-rom"' /usr/share/mime/packages/freedesktop.org.xml; then
  echo "SKIPPED: shared-mime-info does not name application/x-virtual-boy-rom here" >&2
  exit 77
fi

rm -rf "$scratch"
mkdir -p "$scratch/home"
export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
# No desktop session: xdg-mime uses the freedesktop.org files themselves.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

# The README's steps, word for word.
"${CMAKE:-cmake}" --install "$build" --prefix ~/.local >"$scratch/install.log"
update-desktop-database ~/.local/share/applications
xdg-mime default tamaro-header.desktop application/x-virtual-boy-rom

entry=$XDG_DATA_HOME/applications/tamaro-header.desktop
desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
grep -qx 'Exec=tamaro-header %f' "$entry" || fail "the desktop entry does not pass the file to the program"
grep -qx 'MimeType=application/x-virtual-boy-rom;' "$entry" || fail "the desktop entry does not open application/x-virtual-boy-rom"
grep -q '^application/x-virtual-boy-rom=.*tamaro-header.desktop' "$XDG_DATA_HOME/applications/mimeinfo.cache" \
  || fail "update-desktop-database did not list the program for application/x-virtual-boy-rom"
[ -f "$XDG_DATA_HOME/icons/hicolor/32x32/mimetypes/application-x-virtual-boy-rom.png" ] \
  || fail "no icon for application/x-virtual-boy-rom"
[ -f "$XDG_DATA_HOME/icons/hicolor/48x48/apps/tamaro-header.png" ] || fail "no program icon"
# The standard type only: no second name for the same files.
[ ! -e "$XDG_DATA_HOME/mime/packages" ] || fail "a file type of our own was installed: $(ls "$XDG_DATA_HOME/mime/packages")"
[ -x "$HOME/.local/bin/tamaro-header" ] || fail "tamaro-header is not in ~/.local/bin"

default=$(xdg-mime query default application/x-virtual-boy-rom)
[ "$default" = tamaro-header.desktop ] || fail "xdg-mime query default application/x-virtual-boy-rom gives '$default'"

# "tamaro-header game.vb" opens the file: it becomes the first recent file in
# the made-up user's settings. The window runs offscreen until it is stopped.
# A slow start (the sanitizers on a busy machine) has a minute; a program
# that ends before it has opened the file has failed, and that is told at once.
rom=$HOME/game.vb
head -c 1024 /dev/zero >"$rom"
QT_QPA_PLATFORM=offscreen "$HOME/.local/bin/tamaro-header" "$rom" >"$scratch/run.log" 2>&1 &
program=$!
opened=no ended=no
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  if grep -qsF "$rom" "$XDG_CONFIG_HOME/Tamaro Utils/"*; then
    opened=yes
    break
  fi
  if ! kill -0 "$program" 2>/dev/null; then
    status=0
    wait "$program" || status=$?
    ended=yes
    fail "tamaro-header $rom ended with status $status before it opened the file; its output:
$(tail -n 30 "$scratch/run.log")"
    break
  fi
  sleep 0.1
done
if [ "$ended" = no ]; then
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  [ "$opened" = yes ] || fail "tamaro-header $rom did not open the file within 60 s (log in $scratch/run.log)"
fi
[ "$(head -c 1024 /dev/zero | cmp - "$rom" && echo same)" = same ] || fail "opening changed $rom"

if [ "$failures" -ne 0 ]; then
  echo "$failures desktop registration faults; install log in $scratch/install.log" >&2
  exit 1
fi
rm -rf "$scratch"
echo "Desktop registration OK: application/x-virtual-boy-rom opens with tamaro-header.desktop"
