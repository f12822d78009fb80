#!/bin/sh
# Builds the Debian package from a built tree, checks what it holds and
# what it depends on, has desktop-file-validate check its menu entry (which
# must run the installed game in a terminal with --pause-at-end) and lintian
# the whole: no error and no warning (informational tags may stay;
# overrides carry their reason).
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
for path in ./usr/games/tavrinel ./usr/bin/tavrinel-pzl ./usr/share/man/man6/tavrinel.6.gz \
            ./usr/share/man/man1/tavrinel-pzl.1.gz ./usr/share/doc/tavrinel/copyright \
            ./usr/share/doc/tavrinel/changelog.gz ./usr/share/doc/tavrinel/README.md \
            ./usr/share/doc/tavrinel/puzzle-format.md ./usr/share/applications/tavrinel.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tavrinel.svg \
            ./usr/share/icons/hicolor/48x48/apps/tavrinel.png ./usr/share/tavrinel/site/remote.html \
            ./usr/share/tavrinel/site/remote.js ./usr/share/tavrinel/site/xterm/xterm.js \
            ./usr/share/tavrinel/site/xterm/xterm.css; do
    grep -q " $path\$" "$out/contents" || { echo "missing: $path"; fail=1; }
done
count=$(grep -c ' ./usr/share/tavrinel/puzzles/[a-z0-9]*\.pzl$' "$out/contents" || true)
[ "$count" -ge 3 ] || { echo "expected at least 3 bundled puzzle files, found $count"; fail=1; }
echo "$depends" | grep -q 'libncursesw6' || { echo "no ncurses runtime in Depends"; fail=1; }
# The host mode's libraries.
for library in libmicrohttpd12 libwslay1 libqrencode4 libnettle8; do
    echo "$depends" | grep -q "$library" || { echo "no $library in Depends"; fail=1; }
done
# xterm.js is the one pinned by the page's lockfile, and its licence is in
# the copyright file.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/tavrinel/site/xterm/xterm.js | cmp -s - \
    "$(dirname "$0")/../../web/node_modules/@xterm/xterm/lib/xterm.js" ||
    { echo "the package's xterm.js is not web/node_modules' one"; fail=1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tavrinel/copyright | grep -q 'The xterm.js authors' ||
    { echo "no xterm.js licence in the copyright file"; fail=1; }
if ldd "$build/src/tavrinel" | grep -q libasound; then
    echo "$depends" | grep -q libasound2 || { echo "ALSA linked but not in Depends"; fail=1; }
else
    echo "$depends" | grep -q libasound2 && { echo "ALSA in Depends but not linked"; fail=1; }
fi
if dpkg-deb -f "$deb" Description | grep -q ';'; then
    echo "stray semicolons in the description:"
    dpkg-deb -f "$deb" Description
    fail=1
fi

mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
entry="$out/root/usr/share/applications/tavrinel.desktop"
if ! command -v desktop-file-validate >/dev/null; then
    echo "desktop-file-validate is not installed (scripts/install-deps --tests installs desktop-file-utils)"
    exit 1
fi
if [ -f "$entry" ]; then
    desktop-file-validate "$entry" >"$out/desktop.txt" 2>&1 || true
    if [ -s "$out/desktop.txt" ]; then
        echo "desktop-file-validate:"
        cat "$out/desktop.txt"
        fail=1
    fi
    for line in 'Exec=/usr/games/tavrinel --pause-at-end' 'Terminal=true' 'Icon=tavrinel'; do
        grep -qx "$line" "$entry" || { echo "the menu entry lacks: $line"; fail=1; }
    done
    grep -q '^Categories=Game;' "$entry" || { echo "the menu entry is not in the games category"; fail=1; }
fi

if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (scripts/install-deps --tests installs it)"
    exit 1
fi
lintian --fail-on error,warning "$deb" >"$out/lintian.txt" 2>&1 || {
    echo "lintian:"
    cat "$out/lintian.txt"
    fail=1
}
exit $fail
