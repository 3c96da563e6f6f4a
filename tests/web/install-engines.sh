#!/usr/bin/env bash
# Installs the game engines and atlas readers of the atlas tests (tests/web/package.json,
# at the versions its lock file pins) with `npm ci` into a folder outside the source tree:
#   $TESSALY_WEB_ENGINES, else ${XDG_CACHE_HOME:-$HOME/.cache}/tessaly/web-engines
# (engines_test.py looks in the same place). Does nothing and prints nothing when that
# folder already holds this lock file's install.
# Exit status: 0 installed or already there; 77 npm is missing or the registry cannot be
# reached (the test then skips); 1 any other failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=${TESSALY_WEB_ENGINES:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaly/web-engines}

# Two tests may install at once (ctest runs them in parallel): one installs, the other
# waits for it and then finds the install there.
mkdir -p "$(dirname "$dest")"
exec 9>"$dest.lock"
flock 9
if cmp -s "$here/package-lock.json" "$dest/package-lock.json" && [ -f "$dest/.installed" ]; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "install-engines: npm is not installed" >&2
  exit 77
fi

# Install beside the folder and move it into place, so that an interrupted or failed
# install never leaves a half-filled folder that looks complete.
mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "$dest.new.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/package.json" "$here/package-lock.json" "$work/"
log="$work/npm.log"
if ! (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error \
      --fetch-retries=2 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=10000) >"$log" 2>&1; then
  cat "$log" >&2
  # npm's codes for a registry it cannot reach: no name resolution, refused, timed out.
  if grep -Eq 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH' "$log"; then
    echo "install-engines: the npm registry cannot be reached" >&2
    exit 77
  fi
  echo "install-engines: npm ci failed" >&2
  exit 1
fi
rm -f "$log"
touch "$work/.installed"
rm -rf "$dest"
mv "$work" "$dest"
trap - EXIT
