#!/usr/bin/env bash
# Quorvik's footprint next to the floor that any Qt tray program pays, in one run:
#   - idle cost of the real quorvik (100 hosts, all up to date, one-second ticks) over IDLE seconds,
#     CPU seconds, wake-ups and peak resident memory, beside bench/floor's minimal tray
#     program, and the ratios; beside them a copy without hosts and a dial-up copy without a link,
#     to split the idle time;
#   - memory (resident, peak and at the end, and Private_Dirty from /proc/<pid>/smaps) of the same
#     copy and of one that has sent one update, beside the floor linked with libcurl after one
#     request (quorvik_floor_curl), both answered by a loopback service that the run starts;
#   - start-up time from exec to the tray icon being embedded, for both, measured the same way;
#   - how soon an address change reaches the update service (latency.py: /etc/hosts edited in
#     place, and an address moved on a veth interface, ten times each);
#   - the update-cycle tick benchmark and the settings read benchmark.
# Everything runs in private network, host-name and mount namespaces, so that the machine's own
# name resolves to a known address (10.0.0.7) and no request can leave; the desktop is Xvfb with
# trayer. Needs root (or unprivileged namespaces), a build whose update service is plain HTTP, and
# the build's quorvik, quorvik_floor, quorvik_floor_curl, footprint_probe, app_tick_benchmark,
# settings_file_bench and scripted_http_service.
# Usage: bench/footprint/run.sh BUILD-DIR [IDLE-SECONDS] [START-UP-RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if (($# < 1)); then
    echo "usage: $0 BUILD-DIR [IDLE-SECONDS] [START-UP-RUNS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
idle=${2:-60}
runs=${3:-9}
hosts=100

if [[ -z ${QUORVIK_FOOTPRINT_INSIDE:-} ]]; then
    for tool in quorvik:src/quorvik floor:bench/floor/quorvik_floor floor-curl:bench/floor/quorvik_floor_curl \
        probe:bench/footprint/footprint_probe \
        tick:bench/app/app_tick_benchmark settings:bench/settings/settings_file_bench \
        service:tests/support/service/scripted_http_service; do
        if [[ ! -x $build/${tool#*:} ]]; then
            echo "missing $build/${tool#*:}: build it first (cmake --build $build --target ...)" >&2
            exit 2
        fi
    done
    export QUORVIK_FOOTPRINT_INSIDE=1
    exec unshare --net --uts --mount --fork -- bash "$0" "$build" "$idle" "$runs"
fi

work=$(mktemp -d /tmp/quorvik-footprint-XXXXXX)
source "$here/desktop.sh"
cleanup() {
    test_desktop_stop
    rm -rf "$work"
}
trap cleanup EXIT

program=$(footprint_quorvik "$work" "$build" "$hosts")
settings=$work/app/quorvik.INI
before=$(sha256sum <"$settings")
footprint_private_desktop "$work" || {
    echo "cannot start Xvfb with a tray host here" >&2
    exit 1
}

probe=$build/bench/footprint/footprint_probe
quorvik=("$probe" --class quorvik -- "$program")
floor=("$probe" --class quorvik_floor -- "$build/bench/floor/quorvik_floor")
results=$work/results
: >"$results"

echo "start-up: one warm-up run each, then $runs runs each, taking turns" >&2
"${quorvik[@]}" >/dev/null
"${floor[@]}" >/dev/null
for ((i = 0; i < runs; i++)); do
    echo "startup quorvik $("${quorvik[@]}")" >>"$results"
    echo "startup floor $("${floor[@]}")" >>"$results"
done

# Where quorvik's idle time goes, in the same run: a copy without hosts (the walk left out) and a
# dial-up copy on this machine without a dial-up link (no own-name lookup, and no walk either, as
# the address is then 127.0.0.1).
noHosts=$(footprint_quorvik "$work/no-hosts" "$build" 0)
dialup=$(footprint_quorvik "$work/dialup" "$build" 0)
sed -i 's/^connection=1/connection=0/' "$work/dialup/app/quorvik.INI"

# A copy that has sent one update: one of its hosts last sent an older address, so its first tick
# sends the current one, which the loopback service confirms.
sentOne=$(footprint_quorvik "$work/sent-one" "$build" "$hosts")
sed -i -e "0,/^lasttried=/s/^lasttried=$FOOTPRINT_ADDRESS/lasttried=10.0.0.1/" \
    -e "0,/^pointsto=/s/^pointsto=$FOOTPRINT_ADDRESS/pointsto=10.0.0.1/" "$work/sent-one/app/quorvik.INI"
serviceBase=$(sed -n 's/^QUORVIK_UPDATE_SERVICE_BASE:STRING=//p' "$build/CMakeCache.txt")
read -r serviceScheme serviceHost servicePort < <(python3 -c 'import sys, urllib.parse as u
b = u.urlsplit(sys.argv[1]); print(b.scheme, b.hostname, b.port or 80)' "$serviceBase")
if [[ $serviceScheme != http ]]; then
    echo "the build's update service $serviceBase is not plain HTTP: no loopback service can answer" >&2
    exit 2
fi
echo "127.0.0.1 $serviceHost" >>"$work/hosts"
# Confirms every update, for no longer than the idle run needs (the service ends with the end of
# its input, when the Python side ends).
scriptedService=$build/tests/support/service/scripted_http_service
python3 -c 'import sys, time; sys.path.insert(0, sys.argv[1]); from update_service import Reply, UpdateService, page
service = UpdateService("127.0.0.1", int(sys.argv[2]), [Reply(page("1015"))], program=sys.argv[3])
time.sleep(float(sys.argv[4])); service.stop()' "$root/tests/e2e" "$servicePort" "$scriptedService" $((idle + 30)) &
service=$!

echo "idle: the programs side by side for $idle s" >&2
idleProbes=()
idleRun() { # NAME CLASS PROGRAM [ARGUMENT...]
    "$probe" --class "$2" --idle "$idle" --settle 3 --smaps "$work/smaps-$1" -- "${@:3}" >"$work/idle-$1" &
    idleProbes+=($!)
}
idleRun quorvik quorvik "$program"
idleRun floor quorvik_floor "$build/bench/floor/quorvik_floor"
idleRun no-hosts quorvik "$noHosts"
idleRun dialup quorvik "$dialup"
idleRun sent-one quorvik "$sentOne"
idleRun floor-curl quorvik_floor_curl "$build/bench/floor/quorvik_floor_curl" "http://127.0.0.1:$servicePort/"
wait "${idleProbes[@]}"
kill "$service" 2>/dev/null || true
wait "$service" 2>/dev/null || true
if grep -q "^pointsto=10.0.0.1" "$work/sent-one/app/quorvik.INI"; then
    echo "the copy that was to send one update did not have it confirmed: its figures are not after one" >&2
    exit 1
fi
for name in quorvik floor no-hosts dialup sent-one floor-curl; do
    echo "idle $name $(cat "$work/idle-$name")" >>"$results"
done
if [[ $(sha256sum <"$settings") != "$before" ]]; then
    echo "the settings file changed: some host was not up to date, and the idle figures are not idle" >&2
    exit 1
fi

echo "event latency: ten changes each of /etc/hosts and of a veth address" >&2
latencyProgram=$(footprint_quorvik "$work/latency" "$build" 1)
python3 "$here/latency.py" --program "$latencyProgram" --service "$scriptedService" \
    --service-base "$serviceBase" --name quorvik-bench \
    >"$work/latency.txt"

echo "benchmarks: update-cycle tick and settings read" >&2
"$build/bench/app/app_tick_benchmark" --benchmark_format=json >"$work/tick.json" 2>/dev/null
"$build/bench/settings/settings_file_bench" --benchmark_format=json >"$work/settings.json" 2>/dev/null

python3 - "$results" "$work/tick.json" "$work/settings.json" "$idle" "$hosts" "$work/latency.txt" \
    "$work" <<'PY'
import json, os, re, statistics, sys

results, tick_json, settings_json, idle, hosts, latency_txt, work = sys.argv[1:]
rows = {}
for line in open(results):
    kind, program, *fields = line.split()
    rows.setdefault((kind, program), []).append(dict(f.split("=", 1) for f in fields))

def median(kind, program, key):
    return statistics.median(float(r[key]) for r in rows[(kind, program)])

def line(label, q, f, target=None, unit=""):
    ratio = q / f if f else float("inf")
    verdict = "" if target is None else f"<= {target}  " + ("ok" if ratio <= target else "MISSES")
    print(f"  {label:<34}{q:>12.3f}{unit:<4}{f:>12.3f}{unit:<4}{ratio:>8.2f}   {verdict}")

print(f"\nFootprint: quorvik ({hosts} hosts, all up to date) against the floor"
      " (Qt window of three tabs, tray icon, 1 s timer)")
print(f"  {'':<34}{'quorvik':>16}{'floor':>16}{'ratio':>8}   target")
line(f"idle CPU over {idle} s (s)", median("idle", "quorvik", "cpu_s"), median("idle", "floor", "cpu_s"), 1.5)
print(f"    (clock ticks of /proc/<pid>/stat, all threads: quorvik {median('idle', 'quorvik', 'tick_cpu_s'):.2f} s,"
      f" floor {median('idle', 'floor', 'tick_cpu_s'):.2f} s)")
for program, label in (("no-hosts", "without hosts (no walk)"), ("dialup", "dial-up without a link (no lookup)")):
    line(f"  {label}", median("idle", program, "cpu_s"), median("idle", "floor", "cpu_s"), 1.5)
line(f"wake-ups over {idle} s", median("idle", "quorvik", "wake_ups"), median("idle", "floor", "wake_ups"), 1.2)
line("peak resident memory (MiB)", median("idle", "quorvik", "peak_rss_kb") / 1024,
     median("idle", "floor", "peak_rss_kb") / 1024)
line(f"start-up to tray icon (ms, median)", median("startup", "quorvik", "startup_ms"),
     median("startup", "floor", "startup_ms"), 1.5)
for program in ("quorvik", "floor"):
    runs = ", ".join(r["startup_ms"] for r in rows[("startup", program)])
    print(f"    start-up runs, {program}: {runs} ms")

def by_file(program, field="Rss"):
    """kB of one smaps field at the end of the idle run, by mapped file (anonymous memory as its kind)."""
    totals, name = {}, None
    for text in open(os.path.join(work, "smaps-" + program)):
        head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", text)
        if head:
            name = head.group(1) or "[anonymous]"
            name = os.path.basename(name) if name.startswith("/") else name
        elif text.startswith(field + ":"):
            totals[name] = totals.get(name, 0) + int(text.split()[1])
    return totals

print("\nMemory against the floor linked with libcurl after one request (MiB; the end of the idle run"
      " from /proc/<pid>/smaps)")
print(f"  {'':<34}{'quorvik':>16}{'floor':>16}{'ratio':>8}   target")
for program, label in (("sent-one", "after one update"), ("quorvik", "no request yet")):
    print(f"  quorvik {label}:")
    line("  peak resident", median("idle", program, "peak_rss_kb") / 1024,
         median("idle", "floor-curl", "peak_rss_kb") / 1024, 1.2)
    line("  resident", sum(by_file(program).values()) / 1024, sum(by_file("floor-curl").values()) / 1024, 1.2)
    line("  Private_Dirty", sum(by_file(program, "Private_Dirty").values()) / 1024,
         sum(by_file("floor-curl", "Private_Dirty").values()) / 1024)
bare = sum(by_file("floor").values()) / 1024, sum(by_file("floor", "Private_Dirty").values()) / 1024
print(f"  (the bare floor, without libcurl: resident {bare[0]:.3f}, Private_Dirty {bare[1]:.3f})")

q_files, f_files = by_file("sent-one"), by_file("floor-curl")
print("\nResident memory at the end of the idle run, what quorvik after one update holds beyond the floor"
      " with libcurl (kB)")
print(f"  total {sum(q_files.values())} against {sum(f_files.values())}; shared objects mapped:"
      f" {sum('.so' in n for n in q_files)} against {sum('.so' in n for n in f_files)}"
      f" (the bare floor {sum('.so' in n for n in by_file('floor'))})")
extra = sorted(((q_files[n] - f_files.get(n, 0), n) for n in q_files), reverse=True)
for kilobytes, name in extra[:14]:
    if kilobytes > 0:
        print(f"  {kilobytes:>7} {name}" + ("" if name in f_files else "   (not in the floor)"))

latencies = {}
for line_ in open(latency_txt):
    fields = line_.split()
    if fields[0] == "latency":
        latencies.setdefault(fields[1], []).append(float("inf") if fields[2] == "none" else float(fields[2]))
    elif fields[0] == "requests":
        total, duplicates, empty = map(int, fields[1:])
print("\nAddress change to request at the service (ms), quorvik with one host")
every = [v for values in latencies.values() for v in values]
for kind, values in list(latencies.items()) + [("all", every)]:
    median_ms, slowest = statistics.median(values), max(values)
    verdict = "ok" if median_ms <= 100 and slowest <= 250 else "MISSES"
    print(f"  {kind:<8} median {median_ms:7.1f}  slowest {slowest:7.1f}  of {len(values)}"
          f"   <= 100 / 250  {verdict}")
    print("    runs: " + ", ".join(f"{v:.1f}" for v in values))
print(f"  requests: {total}, for an address already sent: {duplicates}, with an empty address: {empty}")

def benchmarks(path):
    return [b for b in json.load(open(path))["benchmarks"] if b.get("run_type") == "iteration"]

print("\nUpdate-cycle tick with no host due (app_tick_benchmark): idle ticks, then walks")
every = benchmarks(tick_json)
ticks = [b for b in every if b["name"].startswith("BM_TickWithNoHostDue/")]
for b in every:
    per_host_ns = b["per_host"] * 1e9 if "per_host" in b else b.get("per_host_ns", 0)
    print(f"  {b['name']:<40}{b['real_time']:>12.1f} {b['time_unit']}  {per_host_ns:>8.1f} ns per host")
if len(ticks) >= 2:
    first, last = ticks[0], ticks[-1]
    n0, n1 = int(first["name"].split("/")[-1]), int(last["name"].split("/")[-1])
    growth = (last["real_time"] / first["real_time"]) / (n1 / n0)
    print(f"  idle tick per host at {n1} hosts / at {n0} hosts: {growth:.2f} (1.00 would be linear)")

print("\nSettings read (settings_file_bench)")
for b in benchmarks(settings_json):
    rate = b.get("items_per_second")
    extra = f"  {rate / 1e6:8.2f} M reads/s" if rate else ""
    print(f"  {b['name']:<48}{b['real_time']:>12.1f} {b['time_unit']}{extra}")
PY
