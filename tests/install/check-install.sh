#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks what a desktop needs: both
# programs, the desktop entry, the metainfo, the icons in the hicolor theme (with their
# sizes, the 32-pixel one in 16 colours) and the exporter's man page. The desktop entry
# and the metainfo are validated when the validators are installed.
#   check-install.sh <cmake> <build-dir> <app-id>
set -euo pipefail

cmake="$1"
build="$2"
id="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Big-endian 32-bit number at a byte offset of a file.
u32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
u8() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }

for program in tessaly tessaly-export; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing or not executable"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
manpage="$prefix/share/man/man1/tessaly-export.1"
[ -f "$desktop" ] || fail "desktop entry $desktop missing"
[ -f "$metainfo" ] || fail "metainfo $metainfo missing"
[ -s "$manpage" ] || fail "man page $manpage missing or empty"

if [ -f "$desktop" ]; then
  grep -qx "Icon=$id" "$desktop" || fail "desktop entry names another icon than $id"
  exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
  [ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not an installed program"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
  else
    echo "note: desktop-file-validate not installed, entry not validated"
  fi
fi

if [ -f "$metainfo" ]; then
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $id.desktop"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
      { appstreamcli validate --no-net --pedantic "$metainfo" >&2 || true; fail "appstreamcli rejects $metainfo"; }
  else
    echo "note: appstreamcli not installed, metainfo not validated"
  fi
fi

png_signature="137 80 78 71 13 10 26 10"
for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$icon" ]; then
    fail "icon $icon missing"
    continue
  fi
  signature="$(od -An -tu1 -N8 "$icon" | xargs)"
  [ "$signature" = "$png_signature" ] || fail "$icon is not a PNG file"
  w="$(u32 "$icon" 16)"
  h="$(u32 "$icon" 20)"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$icon is ${w}x${h}, not ${size}x${size}"
  if [ "$size" = 32 ]; then
    # Colour type 3 (palette) with 4 bits per pixel: at most 16 colours.
    [ "$(u8 "$icon" 24)" = 4 ] && [ "$(u8 "$icon" 25)" = 3 ] ||
      fail "$icon is not a 16-colour palette picture"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; installed tree:" >&2
  (cd "$prefix" && find . -type f | sort) >&2
  exit 1
fi
echo "installed tree complete"
