#!/bin/sh
# Renders each manual page and fails on any warning from the formatter.
set -eu
status=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page:"
        echo "$warnings"
        status=1
    fi
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q . || { echo "$page renders empty"; status=1; }
done
exit $status
