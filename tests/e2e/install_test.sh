#!/usr/bin/env bash
# `cmake --install` puts the binary, the manual page and the README in place, and the
# installed binary runs.
set -euo pipefail
bin="$1"
build_dir="$(dirname "$bin")"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
fail=0
for f in bin/getorde share/man/man6/getorde.6 share/doc/getorde/README.md; do
  if [ -e "$prefix/$f" ]; then echo "ok: $f installed"; else echo "FAIL: $f missing"; fail=1; fi
done
version="$("$prefix/bin/getorde" --version)"
if [ "$version" = "GETORDE v1.3" ]; then echo "ok: installed binary runs"; else echo "FAIL: --version gave '$version'"; fail=1; fi
if command -v man >/dev/null && ! man -l "$prefix/share/man/man6/getorde.6" 2>/dev/null | grep -q AFSLUITSTATUS; then
  echo "FAIL: the manual page does not render"; fail=1
fi
exit $fail
