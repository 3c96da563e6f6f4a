#!/usr/bin/env bash
# Starts the designer on a virtual X server and compares the class part of its windows'
# WM_CLASS, as a window manager reads it, with the StartupWMClass of the desktop entry; and
# checks that the window hands the window manager the program icon in every size (it does
# so just after its first paint).
# Exits 77 (skipped) when Xvfb or the X property tools are not installed.
#   check-wm-class.sh <tessaly> <desktop-entry>
set -euo pipefail

program="$(realpath "$1")"
desktop="$2"
expected="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
if [ -z "$expected" ]; then
  echo "FAIL: $desktop has no StartupWMClass" >&2
  exit 1
fi
for tool in Xvfb xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb=""
designer=""
cleanup() {
  [ -z "$designer" ] || kill "$designer" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths="$1"
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! wait_for 100 test -s "$work/display"; then
  echo "FAIL: Xvfb gave no display" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# An options file in the start folder, so the designer window itself comes up (without
# one, an error box comes first).
printf '\001\001\000\031\r\n' >"$work/tessaly2.opt"
# Its font matches and settings stay in the work folder, not in the real home.
(cd "$work" && XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
  exec "$program") >"$work/designer.log" 2>&1 &
designer=$!

# The viewable top-level windows, one id per line.
viewable() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && echo "$id"
  done
}
# Classes of the viewable top-level windows, one per line.
classes() {
  local id
  for id in $(viewable); do
    # WM_CLASS(STRING) = "instance", "class"
    xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p'
  done
}
# True when every viewable window carries _NET_WM_ICON with each of the icon's sizes that
# Qt hands over (up to 128 pixels; it leaves out the 256-pixel picture).
iconsSet() {
  local id size
  for id in $(viewable); do
    xprop -id "$id" _NET_WM_ICON 2>/dev/null >"$work/icon" || return 1
    for size in 32 48 64 128; do
      grep -aq "Icon ($size x $size):" "$work/icon" || return 1
    done
  done
}
found=""
shown() {
  found="$(classes)"
  [ -n "$found" ]
}
if ! wait_for 300 shown; then
  echo "FAIL: no designer window appeared within 30 s" >&2
  cat "$work/designer.log" >&2
  exit 1
fi

status=0
while read -r class; do
  if [ "$class" != "$expected" ]; then
    echo "FAIL: a designer window has WM_CLASS class \"$class\", the desktop entry names \"$expected\"" >&2
    status=1
  fi
done <<<"$found"
[ "$status" -ne 0 ] || echo "designer window class \"$expected\" matches StartupWMClass"
if wait_for 100 iconsSet; then
  echo "designer window carries the program icon, 32 to 128 pixels"
else
  echo "FAIL: the designer window has no _NET_WM_ICON with sizes 32 to 128 within 10 s:" >&2
  grep -a '^_NET_WM_ICON\|Icon (' "$work/icon" >&2 || true
  status=1
fi
exit $status
