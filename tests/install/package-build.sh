#!/usr/bin/env bash
# Builds and installs Tessaly the way a distribution packages it, and checks the result:
# build type Release with the packager's own optimisation flags, BUILD_TESTING=OFF, GNU
# install directories moved away from their defaults, installed with DESTDIR.
# Checks that no test, benchmark or developer-tool target exists and neither GoogleTest
# nor Google Benchmark was looked for, that no compile command carries an optimisation
# flag other than the packager's, and the installed tree (check-install.sh).
#   package-build.sh <source-dir> <build-dir>
set -euo pipefail

src="$(cd "$1" && pwd)"
build="$2"
here="$(cd "$(dirname "$0")" && pwd)"

# The packager's choices: an unusual prefix and directories, and -O2 instead of
# CMake's Release default -O3.
prefix=/opt/tessaly-package
bindir=games
datadir=share/games
mandir=man
docdir=share/doc/tessaly
flags="-O2 -g -DNDEBUG"

rm -rf "$build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_BINDIR="$bindir" \
  -DCMAKE_INSTALL_DATADIR="$datadir" -DCMAKE_INSTALL_MANDIR="$mandir" \
  -DCMAKE_INSTALL_DOCDIR="$docdir" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"
cmake --build "$build" -j"$(nproc)" >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for package in GTest benchmark; do
  ! grep -q "^${package}_DIR:" "$build/CMakeCache.txt" ||
    fail "BUILD_TESTING=OFF still looks for $package"
done
extra_targets="$(ninja -C "$build" -t targets all |
  grep -oE '^(tessaly_[a-z_]*tests|tessaly_[a-z_]*bench|test_[a-z0-9_]+|tessaly-pictures|tessaly-infoshots|tessaly-caption-reference)(:| )' |
  sort -u || true)"
[ -z "$extra_targets" ] || fail "BUILD_TESTING=OFF still defines: $(echo $extra_targets)"
ctest --test-dir "$build" -N | grep -qx "Total Tests: 0" || fail "BUILD_TESTING=OFF still defines tests"

# Every compile command optimises with exactly the packager's -O2.
# (compile_commands.json holds each command on one line.)
other_levels="$(grep '"command":' "$build/compile_commands.json" |
  grep -oE -- ' -O([0-9s]|fast)\b' | sort | uniq -c | grep -v ' -O2$' || true)"
[ -z "$other_levels" ] || fail "compile commands override the packager's -O2: $other_levels"
without_o2="$(grep '"command":' "$build/compile_commands.json" | grep -vc -- ' -O2 ' || true)"
[ "$without_o2" = 0 ] || fail "$without_o2 compile commands lack the packager's -O2"

full() { case "$1" in /*) echo "$1" ;; *) echo "$prefix/$1" ;; esac; }
app_id="$(sed -n 's/^TESSALY_APP_ID:STRING=//p' "$build/CMakeCache.txt")"
mime_type="$(sed -n 's/^TESSALY_MIME_TYPE:INTERNAL=//p' "$build/CMakeCache.txt")"
"$here/check-install.sh" cmake "$build" "$app_id" "$mime_type" "$prefix" "$(full $bindir)" \
  "$(full $datadir)" "$(full $mandir)" "$(full $docdir)" || failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
  echo "package-build: $failures check(s) failed" >&2
  exit 1
fi
echo "package-build: Release, BUILD_TESTING=OFF, packager's flags kept, GNU directories installed"
