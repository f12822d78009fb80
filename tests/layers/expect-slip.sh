#!/usr/bin/env bash
# The layer check must fail on the slip built for it, and name it twice: the
# lower library's include of the upper one's header, and its use of the
# upper one's function.
#   expect-slip.sh CHECK MANIFEST CXX NM ROOT...
set -uo pipefail
check=$1
shift
output=$(bash "$check" "$@" 2>&1)
status=$?
echo "$output"
if [ $status -ne 1 ]; then
    echo "expected the check to fail with status 1 on the slip; it ended with $status"
    exit 1
fi
for expected in \
    'tav_slip_lower includes "layers/slip/upper/upper.h" of tav_slip_upper, which tav_slip_lower does not link' \
    'tav_slip_lower (lower.cpp.o) uses upperValue(), which tav_slip_upper defines; tav_slip_lower does not link tav_slip_upper'; do
    if ! grep -qF -- "$expected" <<<"$output"; then
        echo "expected the check to say: $expected"
        exit 1
    fi
done
echo "the check names the slip both ways"
