#!/bin/sh
# Builds the Debian package from a built tree and checks what it holds and
# what it depends on.
#   check-deb.sh BUILD_DIR CPACK_COMMAND
set -eu
build=$1
cpack=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/tavrinel_*.deb)
dpkg-deb -c "$deb" | tee "$out/contents"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

fail=0
for path in ./usr/bin/tavrinel ./usr/bin/tavrinel-pzl ./usr/share/man/man6/tavrinel.6 \
            ./usr/share/man/man1/tavrinel-pzl.1; do
    grep -q " $path\$" "$out/contents" || { echo "missing: $path"; fail=1; }
done
count=$(grep -c ' ./usr/share/tavrinel/puzzles/[a-z0-9]*\.pzl$' "$out/contents" || true)
[ "$count" -ge 3 ] || { echo "expected at least 3 bundled puzzle files, found $count"; fail=1; }
echo "$depends" | grep -q 'libncursesw6' || { echo "no ncurses runtime in Depends"; fail=1; }
if ldd "$build/src/tavrinel" | grep -q libasound; then
    echo "$depends" | grep -q libasound2 || { echo "ALSA linked but not in Depends"; fail=1; }
else
    echo "$depends" | grep -q libasound2 && { echo "ALSA in Depends but not linked"; fail=1; }
fi
exit $fail
