#!/usr/bin/env bash
# Runs inside a private mount namespace (tests/package/check.sh starts it with unshare): /usr, /etc and
# /var become overlays whose changes live in a tmpfs and vanish with the namespace, so the real system is
# never touched. There the package is installed with dpkg against the system's own package database, the
# installed program is started from its menu entry (tests/package/installed.test.mjs), the package is
# purged and the tree is compared with the one before. Last, the test build installed the same way shows
# that the start-at-login entry the program writes points at the installed program.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$1
scratch=$2
fail() { echo "installed package: $*" >&2; exit 1; }

mount -t tmpfs salvek-package-check "$scratch"
for d in usr etc var; do
  mkdir -p "$scratch/$d/upper" "$scratch/$d/work"
  mount -t overlay overlay -o "lowerdir=/$d,upperdir=$scratch/$d/upper,workdir=$scratch/$d/work" "/$d"
done

# Every path below the system's folders, with its type; dpkg's own records and logs change by design.
tree() {
  find /usr /etc /var -xdev \( -path /var/lib/dpkg -o -path /var/log -o -path /var/cache -o -path /var/tmp \) \
    -prune -o -printf '%y %p\n' | sort
}
tree >"$scratch/before"

DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i failed"; }
dpkg-query -W -f='${Status}\n' salvek | grep -qx 'install ok installed' || fail "not installed"
echo "dpkg -i: installed $(dpkg -L salvek | wc -l) paths"

SALVEK_INSTALLED_PREFIX=/usr node --test --test-concurrency=1 --test-reporter=spec tests/package/installed.test.mjs

dpkg --purge salvek >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg --purge failed"; }
! dpkg-query -W salvek >/dev/null 2>&1 || fail "dpkg still knows the package"
ls /var/lib/dpkg/info/salvek.* >/dev/null 2>&1 && fail "dpkg keeps files of the package"
tree >"$scratch/after"
diff -u "$scratch/before" "$scratch/after" || fail "the purge left the tree changed"
echo "dpkg --purge: the tree is as before"

if [ -x build/test/salvek ]; then
  cmake --install build/test --prefix /usr >/dev/null
  SALVEK_INSTALLED_PREFIX=/usr node --test --test-concurrency=1 --test-reporter=spec \
    tests/package/installed-autostart.test.mjs
fi
