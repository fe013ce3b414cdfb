#!/usr/bin/env bash
# Checks the installers that scripts/package.sh leaves in build/: the desktop entry and the AppStream
# metainfo validate, lintian finds no error, the archive holds what the Debian package holds, and the
# package installed (into a private copy of /usr, /etc and /var, tests/package/installed.sh) starts as
# a desktop program and is removed without a trace.
set -euo pipefail
cd "$(dirname "$0")/../.."

for tool in desktop-file-validate appstreamcli lintian dpkg-deb file unshare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
bash scripts/package.sh >/dev/null
version=$(sed -n 's/.*"version": *"\([^"]*\)".*/\1/p' config/identity.json)
id=$(sed -n 's/.*"identifier": *"\([^"]*\)".*/\1/p' config/identity.json)
deb=$(ls build/salvek_"$version"_*.deb)
archive=$(ls build/salvek-"$version"-linux-*.tar.xz)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "package check: $*" >&2; exit 1; }

printf '%s\n' "$(basename "$deb") $(stat -c %s "$deb") bytes, $(basename "$archive") $(stat -c %s "$archive") bytes"
dpkg-deb -x "$deb" "$tmp/deb"
dpkg-deb -f "$deb" Package Version Depends

echo "desktop-file-validate:"
desktop-file-validate "$tmp/deb/usr/share/applications/$id.desktop"
echo "appstreamcli validate:"
appstreamcli validate --no-net "$tmp/deb/usr/share/metainfo/$id.metainfo.xml"
echo "lintian:"
lintian --fail-on error "$deb"

# The archive holds the same files as the package, below one folder of its own instead of /usr.
(cd "$tmp/deb/usr" && find . -type f | sort) >"$tmp/deb.list"
tar -tJf "$archive" | grep -v '/$' | sed 's|^[^/]*/|./|' | sort >"$tmp/archive.list"
diff -u "$tmp/deb.list" "$tmp/archive.list" || fail "the archive and the package differ"

# The icons are the files of config/packaging.json, each in the theme folder of its own size.
hicolor="$tmp/deb/usr/share/icons/hicolor"
expected=()
while read -r icon; do
  case "$icon" in
    *.svg) dest="scalable/apps/$id.svg" ;;
    *.png)
      size=$(file -b "$icon" | sed -n 's/^PNG image data, \([0-9]*\) x \1,.*/\1/p')
      [ -n "$size" ] || fail "$icon is not a square PNG image"
      dest="${size}x${size}/apps/$id.png" ;;
    *) fail "unexpected icon $icon" ;;
  esac
  cmp -s "$icon" "$hicolor/$dest" || fail "$icon is not installed as $dest"
  expected+=("./$dest")
done < <(node -e 'for (const i of require("./config/packaging.json").icons) console.log(i)')
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$hicolor" && find . -type f | sort) ||
  fail "the installed icons are not the list's"
for size in 16 24 32 48 64 128 256 scalable; do
  ls "$hicolor/$size"*/apps/"$id".* >/dev/null 2>&1 || fail "no icon of size $size"
done
echo "icons: ${#expected[@]} files, $(cd "$hicolor" && ls -d -- */ | tr -d / | tr '\n' ' ')"

echo "installed in a private namespace:"
mkdir "$tmp/namespace"
unshare --mount --propagation private bash tests/package/installed.sh "$deb" "$tmp/namespace"
