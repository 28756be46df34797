#!/usr/bin/env bash
# Quorvik's footprint next to the floor that any Qt tray program pays, in one run:
#   - idle cost of the real quorvik (100 hosts, all up to date, one-second ticks) over IDLE seconds,
#     CPU seconds, wake-ups and peak resident memory, beside bench/floor's minimal tray
#     program, and the ratios; and that libcurl, TLS and the keyring libraries are not mapped;
#     beside them a copy without hosts and a dial-up copy without a link, to split the idle time;
#   - start-up time from exec to the tray icon being embedded, for both, measured the same way;
#   - how soon an address change reaches the update service (latency.py: /etc/hosts edited in
#     place, and an address moved on a veth interface, ten times each);
#   - the update-cycle tick benchmark and the settings read benchmark.
# Everything runs in private network, host-name and mount namespaces, so that the machine's own
# name resolves to a known address (10.0.0.7) and no request can leave; the desktop is Xvfb with
# trayer. Needs root (or unprivileged namespaces) and the build's quorvik, quorvik_floor,
# footprint_probe, app_tick_benchmark, settings_file_bench and scripted_http_service.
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
    for tool in quorvik:src/quorvik floor:bench/floor/quorvik_floor probe:bench/footprint/footprint_probe \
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

echo "idle: the programs side by side for $idle s" >&2
idleProbes=()
idleRun() { # NAME CLASS PROGRAM
    "$probe" --class "$2" --idle "$idle" --settle 3 --smaps "$work/smaps-$1" -- "$3" >"$work/idle-$1" &
    idleProbes+=($!)
}
idleRun quorvik quorvik "$program"
idleRun floor quorvik_floor "$build/bench/floor/quorvik_floor"
idleRun no-hosts quorvik "$noHosts"
idleRun dialup quorvik "$dialup"
wait "${idleProbes[@]}"
for name in quorvik floor no-hosts dialup; do
    echo "idle $name $(cat "$work/idle-$name")" >>"$results"
done
if [[ $(sha256sum <"$settings") != "$before" ]]; then
    echo "the settings file changed: some host was not up to date, and the idle figures are not idle" >&2
    exit 1
fi

echo "event latency: ten changes each of /etc/hosts and of a veth address" >&2
latencyProgram=$(footprint_quorvik "$work/latency" "$build" 1)
serviceBase=$(sed -n 's/^QUORVIK_UPDATE_SERVICE_BASE:STRING=//p' "$build/CMakeCache.txt")
python3 "$here/latency.py" --program "$latencyProgram" --service "$build/tests/support/service/scripted_http_service" \
    --service-base "$serviceBase" --name quorvik-bench \
    >"$work/latency.txt"

echo "benchmarks: update-cycle tick and settings read" >&2
"$build/bench/app/app_tick_benchmark" --benchmark_format=json >"$work/tick.json" 2>/dev/null
"$build/bench/settings/settings_file_bench" --benchmark_format=json >"$work/settings.json" 2>/dev/null

python3 - "$results" "$work/tick.json" "$work/settings.json" "$idle" "$hosts" "$work/latency.txt" \
    "$work/smaps-quorvik" "$work/smaps-floor" <<'PY'
import json, os, re, statistics, sys

results, tick_json, settings_json, idle, hosts, latency_txt, smaps_quorvik, smaps_floor = sys.argv[1:]
rows = {}
for line in open(results):
    kind, program, *fields = line.split()
    rows.setdefault((kind, program), []).append(dict(f.split("=", 1) for f in fields))

def median(kind, program, key):
    return statistics.median(float(r[key]) for r in rows[(kind, program)])

def line(label, q, f, target, unit=""):
    ratio = q / f if f else float("inf")
    verdict = "ok" if ratio <= target else "MISSES"
    print(f"  {label:<34}{q:>12.3f}{unit:<4}{f:>12.3f}{unit:<4}{ratio:>8.2f}   <= {target}  {verdict}")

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
     median("idle", "floor", "peak_rss_kb") / 1024, 1.2)
line(f"start-up to tray icon (ms, median)", median("startup", "quorvik", "startup_ms"),
     median("startup", "floor", "startup_ms"), 1.5)
for program in ("quorvik", "floor"):
    runs = ", ".join(r["startup_ms"] for r in rows[("startup", program)])
    print(f"    start-up runs, {program}: {runs} ms")

for r in rows[("idle", "quorvik")]:
    mapped = {k: int(r[k]) for k in ("libcurl_maps", "keyring_maps", "tls_maps")}
    verdict = "ok" if not any(mapped.values()) else "MISSES"
    print("  mapped while all hosts are up to date: " + ", ".join(f"{k[:-5]} {v}" for k, v in mapped.items())
          + f"  (0 wanted)  {verdict}")

def resident_by_file(path):
    """Resident kB at the end of the idle run, by mapped file (anonymous memory as its kind)."""
    totals, name = {}, None
    for text in open(path):
        head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", text)
        if head:
            name = head.group(1) or "[anonymous]"
            name = os.path.basename(name) if name.startswith("/") else name
        elif text.startswith("Rss:"):
            totals[name] = totals.get(name, 0) + int(text.split()[1])
    return totals

q_files, f_files = resident_by_file(smaps_quorvik), resident_by_file(smaps_floor)
print("\nResident memory at the end of the idle run, what quorvik holds beyond the floor (kB, /proc/<pid>/smaps)")
print(f"  total {sum(q_files.values())} against {sum(f_files.values())}; shared objects mapped:"
      f" {sum('.so' in n for n in q_files)} against {sum('.so' in n for n in f_files)}")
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
