#!/usr/bin/env bash
# Installs Kovra into a temporary root (DESTDIR) and from its Debian package,
# and runs a program from each: the files a Linux program brings are there
# (man page, completion, desktop entry, file type, icon), a program image
# opens with kovra by its file type as a double click opens it, and the
# package is stripped and names the libraries that the modules need.
#   install_test.sh BUILD_DIR SOURCE_DIR PREFIX MODULE_DIR
set -euo pipefail
build=$1 source=$2 prefix=$3 module_dir=$4
root=$(mktemp -d /tmp/kovra-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY

# --- cmake --install into a temporary root ---
DESTDIR=$root/dest cmake --install "$build" >/dev/null
top=$root/dest$prefix
for f in bin/kovra share/man/man1/kovra.1 share/bash-completion/completions/kovra \
         share/applications/kovra.desktop share/mime/packages/kovra.xml \
         share/icons/hicolor/scalable/apps/kovra.svg share/doc/kovra/tutorial.md \
         share/doc/kovra/examples/hello.kvs; do
  [ -f "$top/$f" ] || fail "$f is not installed"
done
built_modules=$(cd "$build" && ls kovra-*.so | sort)
installed_modules=$(cd "$top/$module_dir" && ls kovra-*.so | sort)
[ "$built_modules" = "$installed_modules" ] ||
  fail "modules installed: $installed_modules; built: $built_modules"

out=$("$top/bin/kovra" run "$source/examples/hello.kvs")
[ "$out" = "Hello, world" ] || fail "the installed kovra printed '$out'"

# The man page renders cleanly and has every run option.
warnings=$(MANWIDTH=100 man --warnings -l "$top/share/man/man1/kovra.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page: $warnings"
page=$(MANWIDTH=100 man -l "$top/share/man/man1/kovra.1" 2>/dev/null)
for option in $("$top/bin/kovra" run --help | grep -oE '^  +--[a-z-]+' | tr -d ' '); do
  grep -q -- "$option" <<<"$page" || fail "the man page lacks $option"
done

# The completion offers the commands and the run options.
# shellcheck disable=SC1091
source "$top/share/bash-completion/completions/kovra"
COMP_WORDS=(kovra pa)
COMP_CWORD=1
_kovra
[ "${COMPREPLY[*]}" = "pack" ] || fail "completion of 'kovra pa': ${COMPREPLY[*]}"
COMP_WORDS=(kovra run --sc)
COMP_CWORD=2
_kovra
[ "${COMPREPLY[*]}" = "--screenshot --screenshots" ] ||
  fail "completion of 'kovra run --sc': ${COMPREPLY[*]}"
# An option that the help names after another's argument ("--screenshots DIR --every N").
COMP_WORDS=(kovra run --ev)
COMP_CWORD=2
_kovra
[ "${COMPREPLY[*]}" = "--events --every" ] ||
  fail "completion of 'kovra run --ev': ${COMPREPLY[*]}"

# The file type by magic bytes and by extension, and the desktop entry as
# the program that opens it: `gio open` does what a file manager's double
# click does.
desktop-file-validate "$top/share/applications/kovra.desktop" | grep -v '^.*: hint:' && fail "desktop entry"
# (Both tell that the folder is not one the desktop searches: it is a temporary root.)
update-mime-database "$top/share/mime" 2>/dev/null
update-desktop-database "$top/share/applications"
"$top/bin/kovra" build "$source/examples/hello.kvs" -o "$root/game.kvi" >/dev/null
cp "$root/game.kvi" "$root/game"
export XDG_DATA_DIRS=$top/share:/usr/share XDG_DATA_HOME=$root/home XDG_CONFIG_HOME=$root/home
export PATH=$top/bin:$PATH
for f in "$root/game.kvi" "$root/game"; do
  type=$(gio info -a standard::content-type "$f" | sed -n 's/.*content-type: //p')
  [ "$type" = application/x-kovra-program ] || fail "$f has the type '$type'"
done
default=$(gio mime application/x-kovra-program)
[[ $default == "Default application"*kovra.desktop* ]] || fail "program images open with: $default"
gio open "$root/game" >"$root/opened.out" 2>&1
for _ in $(seq 100); do
  grep -q "Hello, world" "$root/opened.out" && break
  sleep 0.1
done
grep -q "Hello, world" "$root/opened.out" || fail "opening the image ran: $(cat "$root/opened.out")"

# --- the Debian package ---
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/deb" >/dev/null
deb=$(ls "$root"/deb/kovra_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for library in libgtk-3-0 libsdl2 libicu libpango libmpg123 libsndfile1 libpng16 libjpeg62-turbo; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
dpkg-deb -x "$deb" "$root/package"
for file in "$root/package$prefix/bin/kovra" "$root/package$prefix/$module_dir"/kovra-*.so; do
  sections=$(readelf -S "$file")
  if grep -qE '\.symtab|\.debug_info' <<<"$sections"; then fail "$file is not stripped"; fi
done
out=$("$root/package$prefix/bin/kovra" run "$root/game.kvi")
[ "$out" = "Hello, world" ] || fail "the packaged kovra printed '$out'"
echo "install test: installed, opened by its file type and packaged"
