#!/bin/sh
# Installs the build into a scratch prefix and checks what the desktop sees there: the
# desktop entry validates, .tvm files have their type by name and by content, the editor is
# their default application, and the thumbnailer entry's command writes a PNG.
# Usage: check_install.sh BUILD_DIR
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage/usr" >/dev/null
share=$stage/usr/share
for f in bin/tavimoro bin/tavimoro-cli share/doc/tavimoro/tavimoro.html \
         share/doc/tavimoro/licence.txt \
         share/icons/hicolor/scalable/apps/tavimoro.svg share/icons/hicolor/48x48/apps/tavimoro.png \
         share/icons/hicolor/256x256/apps/tavimoro.png share/thumbnailers/tavimoro.thumbnailer; do
    [ -e "$stage/usr/$f" ] || fail "$f was not installed"
done
# Every picture the installed guide shows is installed beside it.
doc=$share/doc/tavimoro
for picture in $(grep -o 'src="pictures/[^"]*"' "$doc/tavimoro.html" | sed 's/^src="//; s/"$//'); do
    [ -f "$doc/$picture" ] || fail "the guide's $picture was not installed"
done
desktop-file-validate "$share/applications/tavimoro.desktop" || fail "the desktop entry is not valid"

# What packaging scripts do after an installation.
update-mime-database "$share/mime" >/dev/null 2>&1
update-desktop-database "$share/applications"

# Only the stage and the system's own data; a home of its own so nothing of the user's counts.
export XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$stage/home/data"
export XDG_CONFIG_HOME="$stage/home/config" XDG_CONFIG_DIRS="$stage/home/etc" HOME="$stage/home"
export XDG_CURRENT_DESKTOP=X-Generic
# The programs are found on the path, as from an installation in /usr or /usr/local.
export PATH="$stage/usr/bin:$PATH"
mkdir -p "$HOME"
cd "$stage"
"$stage/usr/bin/tavimoro-cli" new 64x48 x.tvm
# The sound and video libraries come from the installed module, wherever the prefix is.
"$stage/usr/bin/tavimoro-cli" convert x.tvm x.webp >/dev/null ||
    fail "the installed file tool cannot load its media module"
cp x.tvm no-extension

type=$(xdg-mime query filetype x.tvm)
[ "$type" = application/x-tavimoro ] || fail "xdg-mime calls x.tvm '$type'"
type=$(gio info -a standard::content-type no-extension | sed -n 's/.*standard::content-type: //p')
[ "$type" = application/x-tavimoro ] || fail "gio calls a .tvm without its extension '$type'"
default=$(xdg-mime query default application/x-tavimoro)
[ "$default" = tavimoro.desktop ] || fail "the default application is '$default'"
gio mime application/x-tavimoro | grep -q "Default application.*: tavimoro.desktop" ||
    fail "gio does not take the editor as the default"

# The thumbnailer entry's command, as a file manager would run it.
command=$(sed -n 's/^Exec=//p' "$share/thumbnailers/tavimoro.thumbnailer")
command=$(echo "$command" | sed "s|%s|128|; s|%i|$stage/x.tvm|; s|%o|$stage/x.png|")
sh -c "$command" || fail "the thumbnailer command failed"
[ "$(head -c 8 x.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written"
echo "installation checked"
