#!/usr/bin/env bash
# Start-up benchmark (run by hand, not a test): starts the program with its seven windows on a virtual
# desktop and prints the time from start to all pages loaded, the sum of PSS over its processes, and its
# idle CPU over 30 s. Uses build/test/salvek without a DevTools port (the optimised build; only its
# "page loaded" lines on standard error differ from the release program).
#   bash bench/startup.sh [program] [idle-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/test/salvek}
idle=${2:-30}
[ -x "$program" ] || { echo "$program is missing: run scripts/build.sh" >&2; exit 1; }

root=$(mktemp -d /tmp/salvek-bench-XXXXXX)
mkdir -p "$root"/{home,data,config,cache,runtime}
chmod 700 "$root/runtime"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -u 3 display
export DISPLAY=":$display"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
  XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" QT_QPA_PLATFORM=xcb
unset SALVEK_DEVTOOLS_PORT QTWEBENGINE_REMOTE_DEBUGGING

start_ns=$(date +%s%N)
"$program" 2>"$root/stderr.log" &
app=$!
pids=("$app" "${pids[@]}")
for _ in $(seq 600); do
  n=$(grep -c '^page loaded: .* ok ' "$root/stderr.log" 2>/dev/null || true)
  [ "${n:-0}" -ge 7 ] && break
  kill -0 "$app" 2>/dev/null || { echo "the program ended early:" >&2; cat "$root/stderr.log" >&2; exit 1; }
  sleep 0.02
done
loaded_ns=$(date +%s%N)
n=$(grep -c '^page loaded: .* ok ' "$root/stderr.log" || true)
[ "$n" -ge 7 ] || { echo "only $n pages loaded" >&2; exit 1; }
last_ms=$(grep '^page loaded: ' "$root/stderr.log" | awk '{print $5}' | sort -n | tail -1)

# The program and every process below it (the engine's helpers).
tree() {
  local p=$1
  echo "$p"
  for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do tree "$c"; done
}
sleep 2
pss_kib=0
for p in $(tree "$app"); do
  v=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup 2>/dev/null || echo 0)
  pss_kib=$((pss_kib + ${v:-0}))
done
nprocs=$(tree "$app" | wc -l)

ticks() {
  local sum=0
  for p in $(tree "$app"); do
    read -r -a f < <(sed 's/^.*) //' /proc/"$p"/stat 2>/dev/null || echo)
    [ ${#f[@]} -gt 13 ] && sum=$((sum + f[11] + f[12]))
  done
  echo "$sum"
}
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$idle"
t1=$(ticks)

printf 'processes:               %d\n' "$nprocs"
printf 'start to 7 pages loaded: %d ms (measured outside), %d ms (last page, from process start)\n' \
  $(((loaded_ns - start_ns) / 1000000)) "$last_ms"
printf 'memory (sum of PSS):     %d MiB\n' $((pss_kib / 1024))
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$idle" \
  'BEGIN { printf "idle CPU over %d s:      %.2f %% of one core\n", s, 100 * d / hz / s }'
kill -TERM "$app"
wait "$app" || true
