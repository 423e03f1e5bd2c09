#!/usr/bin/env bash
# Installs the build into a temporary root, checks what a desktop sees of it (the entry,
# the .arc type by name and by content, the manual page), then builds the .deb and lists
# it. Exit 77: skipped (no dpkg-deb).
set -euo pipefail
build="$1"
arc="$2"
cmake="${3:-cmake}"
cpack="${4:-cpack}"
if ! command -v dpkg-deb >/dev/null; then
    echo "dpkg-deb is not installed: skipped"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" "$cmake" --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
expected=(
    bin/brindlecap
    bin/arc
    share/applications/brindlecap.desktop
    share/mime/packages/brindlecap.xml
    share/man/man1/arc.1.gz
    share/icons/hicolor/scalable/apps/brindlecap.svg
    share/polkit-1/actions/org.brindlecap.policy
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/brindlecap.png")
done
for f in "${expected[@]}"; do
    [[ -f "$root/$f" ]] || fail "not installed: usr/$f"
done

entry="$root/share/applications/brindlecap.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -qx 'Exec=brindlecap %F' "$entry" || fail "the entry does not start brindlecap"
grep -qx 'Exec=brindlecap --extract-here %F' "$entry" || fail "no Extract here action"
grep -qx 'Exec=brindlecap --add-to %F' "$entry" || fail "no Add to archive action"
grep -q '^MimeType=.*application/x-brindlecap-arc;.*application/zip;' "$entry" \
    || fail "the entry lacks the archive types"
grep -q '^X-Brindlecap-Installed' "$entry" && fail "the packaged entry carries the installer's mark"

grep -q '>/usr/bin/brindlecap</annotate>' "$root/share/polkit-1/actions/org.brindlecap.policy" \
    || fail "the pkexec policy does not name the installed program"
zcat "$root/share/man/man1/arc.1.gz" | grep -q '^\.TH ARC 1' || fail "the manual page is broken"

# The .arc type, from the MIME package alone, in a data folder of its own.
mkdir -p "$work/xdg/mime/packages" "$work/home" "$work/src"
echo "some text" >"$work/src/note.txt"
"$arc" a -i0 "$work/sample.arc" "-dp$work/src" note.txt >/dev/null
cp "$work/sample.arc" "$work/renamed.backup"
query() {
    env -u KDE_FULL_SESSION XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$work/home" \
        XDG_DATA_DIRS="$work/xdg:/usr/share" xdg-mime query filetype "$1"
}
[[ "$(query "$work/renamed.backup")" != application/x-brindlecap-arc ]] \
    || fail "the type is known before its package is installed"
cp "$root/share/mime/packages/brindlecap.xml" "$work/xdg/mime/packages/"
XDG_DATA_DIRS="$work/xdg" update-mime-database "$work/xdg/mime"
[[ "$(query "$work/sample.arc")" == application/x-brindlecap-arc ]] \
    || fail "sample.arc is $(query "$work/sample.arc")"
[[ "$(query "$work/renamed.backup")" == application/x-brindlecap-arc ]] \
    || fail "a renamed .arc file is $(query "$work/renamed.backup")"

# The package, from the same install rules.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
deb="$(ls "$work"/deb/*.deb)"
dpkg -c "$deb" | tee "$work/listing"
for f in "${expected[@]}"; do
    grep -q " \./usr/$f\$" "$work/listing" || fail "not in the package: usr/$f"
done
[[ "$(dpkg-deb -f "$deb" Package)" == brindlecap ]] || fail "wrong package name"
dpkg-deb -x "$deb" "$work/unpacked"
grep -q '>/usr/bin/brindlecap</annotate>' "$work/unpacked/usr/share/polkit-1/actions/org.brindlecap.policy" \
    || fail "the packaged pkexec policy does not name /usr/bin/brindlecap"
dpkg-deb -f "$deb" Depends | grep -q '7zip' || fail "the package does not depend on 7zip"
echo "package: $(basename "$deb")"
