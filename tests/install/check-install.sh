#!/usr/bin/env bash
# Installs a build tree into a staging folder (DESTDIR) and checks what a desktop and a
# packager need, at the GNU install directories the tree was configured with: both
# programs, the desktop entry, the metainfo, the button file type for shared-mime-info,
# the icons in the hicolor theme (with their sizes, the 32-pixel one in 16 colours), the
# two man pages and the licence; nothing may land outside the install prefix.
# The desktop entry, the metainfo and the MIME package are validated with the system's
# tools when they are installed (desktop-file-validate, appstreamcli, xmllint against
# the document type of shared-mime-info's own package, update-mime-database).
#
#   check-install.sh <cmake> <build-dir> <app-id> <mime-type> <prefix> <bindir> <datadir>
#                    <mandir> <docdir>
# The directories are CMake's CMAKE_INSTALL_PREFIX and CMAKE_INSTALL_FULL_*DIR values.
set -euo pipefail

if [ $# -ne 9 ]; then
  echo "usage: $0 <cmake> <build-dir> <app-id> <mime-type> <prefix> <bindir> <datadir> <mandir> <docdir>" >&2
  exit 2
fi
cmake="$1"
build="$2"
id="$3"
mime_type="$4"
stage="$(mktemp -d)"
work="$(mktemp -d)"
trap 'rm -rf "$stage" "$work"' EXIT
prefix="$stage$5"
bindir="$stage$6"
datadir="$stage$7"
mandir="$stage$8"
docdir="$stage$9"

DESTDIR="$stage" "$cmake" --install "$build" >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Big-endian 32-bit number at a byte offset of a file.
u32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
u8() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }
# The value of a key in the desktop entry's main group.
desktop_key() { sed -n "s/^$1=//p" "$desktop"; }

outside="$(cd "$stage" && find . -type f | sed 's|^\.||' | grep -v "^$5/" || true)"
[ -z "$outside" ] || fail "installed outside the prefix $5: $outside"

for program in tessaly tessaly-export; do
  [ -x "$bindir/$program" ] || fail "$bindir/$program missing or not executable"
done

desktop="$datadir/applications/$id.desktop"
metainfo="$datadir/metainfo/$id.metainfo.xml"
mime_package="$datadir/mime/packages/$id.xml"

[ -f "$desktop" ] || fail "desktop entry $desktop missing"
[ -f "$metainfo" ] || fail "metainfo $metainfo missing"
[ -f "$mime_package" ] || fail "MIME package $mime_package missing"
for manpage in "$mandir/man1/tessaly.1" "$mandir/man1/tessaly-export.1"; do
  [ -s "$manpage" ] || fail "man page $manpage missing or empty"
done
grep -q "SPDX-License-Identifier: MIT" "$docdir/LICENSE" 2>/dev/null ||
  fail "licence $docdir/LICENSE missing or not MIT"

if [ -f "$desktop" ]; then
  [ "$(desktop_key Icon)" = "$id" ] || fail "desktop entry names another icon than $id"
  exec_line="$(desktop_key Exec)"
  [ -x "$bindir/${exec_line%% *}" ] || fail "Exec=$exec_line is not an installed program"
  # The options file then lives in the configuration folder, not wherever the menu
  # or file manager started the program.
  [ "$exec_line" = "tessaly --config-options %f" ] ||
    fail "Exec=$exec_line does not keep the options in the configuration folder and take one file (%f)"
  [ "$(desktop_key MimeType)" = "$mime_type;" ] ||
    fail "desktop entry declares MimeType=$(desktop_key MimeType), not $mime_type;"
  [ -n "$(desktop_key StartupWMClass)" ] || fail "desktop entry has no StartupWMClass"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
  else
    echo "note: desktop-file-validate not installed, entry not validated"
  fi
fi

if [ -f "$metainfo" ]; then
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $id.desktop"
  grep -q "<project_license>MIT</project_license>" "$metainfo" ||
    fail "metainfo does not give the MIT licence"
  grep -q "<mediatype>$mime_type</mediatype>" "$metainfo" ||
    fail "metainfo does not provide $mime_type"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
      { appstreamcli validate --no-net --pedantic "$metainfo" >&2 || true; fail "appstreamcli rejects $metainfo"; }
  else
    echo "note: appstreamcli not installed, metainfo not validated"
  fi
fi

if [ -f "$mime_package" ]; then
  # shared-mime-info keeps its document type inside its own package file; validate
  # against exactly that.
  system_package=""
  for dir in /usr/share/mime/packages /usr/local/share/mime/packages; do
    [ -f "$dir/freedesktop.org.xml" ] && system_package="$dir/freedesktop.org.xml" && break
  done
  if ! command -v xmllint >/dev/null; then
    echo "note: xmllint not installed, MIME package not validated"
  elif [ -z "$system_package" ]; then
    xmllint --noout "$mime_package" || fail "$mime_package is not well-formed XML"
    echo "note: shared-mime-info not installed, MIME package checked for well-formedness only"
  else
    dtd="$work/shared-mime-info.dtd"
    sed -n '/<!DOCTYPE mime-info \[/,/^\]>/p' "$system_package" | sed '1d;$d' >"$dtd"
    if [ ! -s "$dtd" ]; then
      fail "no document type found in $system_package"
    else
      xmllint --noout --dtdvalid "$dtd" "$mime_package" ||
        fail "$mime_package is not valid against shared-mime-info's document type"
    fi
  fi
  if command -v update-mime-database >/dev/null; then
    # Build the database the desktop would build from this package alone, and ask it.
    update-mime-database "$datadir/mime" >/dev/null 2>&1 ||
      fail "update-mime-database rejects $datadir/mime"
    grep -qx "50:$mime_type:\*\.tl2" "$datadir/mime/globs2" 2>/dev/null ||
      fail "the MIME database does not map *.tl2 to $mime_type"
    grep -qx "$mime_type:$id" "$datadir/mime/icons" 2>/dev/null ||
      fail "the MIME database gives $mime_type another icon than $id"
  else
    echo "note: update-mime-database not installed, MIME database not built"
  fi
fi

png_signature="137 80 78 71 13 10 26 10"
for size in 32 48 64 128 256; do
  icon="$datadir/icons/hicolor/${size}x${size}/apps/$id.png"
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
  (cd "$stage" && find . -type f | sort) >&2
  exit 1
fi
echo "installed tree complete under $5"
