#!/usr/bin/env bash
# `cmake --install` puts the binary, the manual page, the README, the desktop entry and the
# AppStream metadata in place; the installed binary runs and the manual page names the version
# and the documentation folder the build was configured with.
# Usage: GETORDE_VERSION=X.Y GETORDE_DOCDIR=DIR install_test.sh BINARY (ctest sets both).
set -euo pipefail
bin="$1"
: "${GETORDE_VERSION:?the version the build was configured with}"
: "${GETORDE_DOCDIR:?the documentation folder the build was configured with}"
build_dir="$(dirname "$bin")"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
fail=0
for f in bin/getorde share/man/man6/getorde.6 share/doc/getorde/README.md \
  share/applications/org.getorde.getorde.desktop share/metainfo/org.getorde.getorde.metainfo.xml; do
  if [ -e "$prefix/$f" ]; then echo "ok: $f installed"; else echo "FAIL: $f missing"; fail=1; fi
done
version="$("$prefix/bin/getorde" --version | head -n 1)"
if [ "$version" = "getorde $GETORDE_VERSION" ]; then echo "ok: installed binary runs"; else echo "FAIL: --version gave '$version'"; fail=1; fi
page="$prefix/share/man/man6/getorde.6"
if grep -qF "getorde $GETORDE_VERSION" "$page"; then
  echo "ok: the manual page names the version"
else
  echo "FAIL: the manual page does not name version $GETORDE_VERSION"; fail=1
fi
if grep -qF "$GETORDE_DOCDIR/README.md" "$page"; then
  echo "ok: the manual page names the installed README"
else
  echo "FAIL: the manual page does not name $GETORDE_DOCDIR/README.md"; fail=1
fi
if grep -q '@[A-Z_]*@' "$page"; then echo "FAIL: the manual page has unset @VARIABLES@"; fail=1; fi
if command -v man >/dev/null && ! man -l "$page" 2>/dev/null | grep -q AFSLUITSTATUS; then
  echo "FAIL: the manual page does not render"; fail=1
fi
exit $fail
