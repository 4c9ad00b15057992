#!/usr/bin/env bash
# Installs the zel and zel-dev packages from BUILD_DIR on this machine,
# checks them as a user and a developer would meet them, and removes them
# again, checking that every file they installed is gone. Changes the
# machine: run as root, on a machine where losing an installed zel is fine.
#   packaging/test-package.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: test-package.sh BUILD_DIR}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
runtime=$(ls "$build"/zel_*.deb)
dev=$(ls "$build"/zel-dev_*.deb)
work=$(mktemp -d)
installed=no

fail() { echo "test-package: FAIL: $*" >&2; exit 1; }
cleanup() {
    if [ $installed = yes ]; then dpkg -P zel-dev zel >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== lintian"
lintian --tag-display-limit 0 "$runtime" "$dev" 2>&1 | grep -v 'root privileges' | tee "$work/lintian.txt" || true
if grep -q '^E:' "$work/lintian.txt"; then fail "lintian reports errors"; fi

mime_type() { (cd "$work" && env -u XDG_CURRENT_DESKTOP HOME="$work" xdg-mime query filetype x.zel); }
cp "$source_dir/examples/example.zel" "$work/x.zel"
type_before=$(mime_type)

echo "== dpkg -i"
installed=yes
dpkg -i "$runtime" "$dev"
dpkg -L zel zel-dev | sort -u >"$work/files.txt"

echo "== the tools from /usr/bin"
version=$(/usr/bin/zel --version)
[ "$version" = "$(dpkg-query -W -f='${Version}' zel)" ] || fail "zel --version says '$version'"
/usr/bin/zel thumbnail --size 64x64 "$source_dir/examples/example.zel" "$work/thumb.png"
head -c 8 "$work/thumb.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "zel thumbnail wrote no PNG"
/usr/bin/zel-thumbnailer -s 32 "$source_dir/examples/example.zel" "$work/desktop.png"
/usr/bin/zel image info "$work/desktop.png" | grep -q PNG || fail "zel-thumbnailer wrote no PNG"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/zel.thumbnailer)
program=${exec_line%% *}
case $program in
    /*) [ -x "$program" ] || fail "thumbnailer entry names $program, which is not there" ;;
    *) [ -x "/usr/bin/$program" ] || fail "thumbnailer entry names $program, not in /usr/bin" ;;
esac

echo "== MIME type"
type=$(mime_type)
[ "$type" = "application/x-zel" ] || fail "xdg-mime says '$type' for x.zel"

echo "== man pages and completion"
[ "$(man -w zel)" = /usr/share/man/man1/zel.1.gz ] || fail "man does not find zel(1)"
MANWIDTH=80 man -E ascii zel-thumbnailer 2>&1 | grep -q 'zel-thumbnailer -s SIZE' || fail "zel-thumbnailer(1) does not render"
bash -c '. /usr/share/bash-completion/bash_completion; __load_completion zel && complete -p zel' \
    | grep -q -- '-F _zel zel' || fail "bash-completion does not load the completion of zel"

echo "== the SDK from /usr"
cmake -S "$source_dir/examples/sdk" -B "$work/example" >/dev/null
cmake --build "$work/example" >/dev/null
"$work/example/zel-sdk-example" "$source_dir/examples/example.zel" "$work/ramp.png" >"$work/listing.txt"
grep -q '^section' "$work/listing.txt" || fail "the example lists no section"
/usr/bin/zel image info "$work/ramp.png" | grep -q '64 x 48' || fail "the example's picture does not read back"
c++ -std=c++17 "$source_dir/examples/sdk/zel_sdk_example.cpp" -o "$work/example-pc" \
    $(pkg-config --cflags --libs zeltoolkit tessa)
"$work/example-pc" "$source_dir/examples/example.zel" "$work/ramp2.png" | cmp - "$work/listing.txt"
# The installed libtessa finds its codec texts.
cat >"$work/texts.cpp" <<'SOURCE'
#include <cstdio>
#include "tessa/codecs/png/png_format_codec.h"
#include "tessa/session/string_buffer.h"
int main() {
    Tessa::PngFormatCodec codec;
    Tessa::StringBuffer text;
    return codec.primaryText(text) && std::puts(text.text().c_str()) >= 0 ? 0 : 1;
}
SOURCE
c++ -std=c++17 "$work/texts.cpp" -o "$work/texts" $(pkg-config --cflags --libs tessa)
"$work/texts" | grep -q 'Portable Network Graphics' || fail "libtessa does not find its codec texts"

echo "== dpkg -r"
dpkg -r zel-dev zel
installed=no
left=0
while IFS= read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        echo "test-package: left behind: $path" >&2
        left=1
    fi
done <"$work/files.txt"
[ $left = 0 ] || fail "dpkg -r left files behind"
type=$(mime_type)
[ "$type" = "$type_before" ] || fail "xdg-mime says '$type' for x.zel after removal, '$type_before' before"
# postrm keeps the packages known to dpkg until purged; nothing of them is
# left on disk.
dpkg -P zel >/dev/null
echo "test-package: ok"
