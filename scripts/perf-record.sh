#!/usr/bin/env bash
# The performance record: builds a Release tree, runs every benchmark of the project
# (bench/bench_*, whatever exists when it runs) and the start-up time of the real program
# to its first painted window under Xvfb, and writes docs/PERFORMANCE.md: a short table
# and the machine it was measured on. Raw outputs stay in the build tree (perf-raw/).
#
# Usage: scripts/perf-record.sh [--quick]
#   --quick   short runs of every benchmark (a smoke test of this script; the table then
#             says so)
#   LOTSENTRY_PERF_BUILD  build directory (default build-perf)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

quick=0
[ "${1:-}" = "--quick" ] && quick=1
build=${LOTSENTRY_PERF_BUILD:-build-perf}
case $build in /*) ;; *) build=$top/$build ;; esac
raw="$build/perf-raw"
out=docs/PERFORMANCE.md

echo "== building (Release) in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target lotsentry lotsentry-site
benches=()
for src in bench/bench_*.cpp; do
  name=$(basename "$src" .cpp)
  if cmake --build "$build" -j "$(nproc)" --target "$name" >/dev/null 2>&1; then
    benches+=("$name")
  else
    echo "   $name does not build; left out"
  fi
done
rm -rf "$raw"
mkdir -p "$raw"

# Every program here runs with a throw-away HOME, a private bus and the offscreen Qt.
session() { scripts/test-session.sh "$@"; }

gb_args=()
plain_args=()
if [ $quick -eq 1 ]; then
  gb_args=(--benchmark_min_time=0.05)
  plain_args=(--benchmark_min_time=0.05)
fi

for name in "${benches[@]}"; do
  echo "== $name"
  exe="$build/bench/$name"
  if grep -q "BENCHMARK_MAIN\|benchmark::Initialize" "bench/$name.cpp"; then
    session "$exe" "${gb_args[@]}" --benchmark_out="$raw/$name.json" \
      --benchmark_out_format=json >"$raw/$name.txt" 2>"$raw/$name.err" || echo "   $name failed"
  else
    session "$exe" "${plain_args[@]}" >"$raw/$name.txt" 2>"$raw/$name.err" || echo "   $name failed (exit $?)"
  fi
  tail -n 3 "$raw/$name.txt" | sed 's/^/   /'
done

# The reliability soak's resident memory over 50 minutes of site time.
if cmake --build "$build" -j "$(nproc)" --target test_reliability >/dev/null 2>&1; then
  echo "== soak (resident memory)"
  session "$build/tests/reliability/test_reliability" --gtest_filter='Soak.*' \
    >"$raw/soak.txt" 2>&1 || echo "   the soak failed"
  grep "soak resident memory" "$raw/soak.txt" | sed 's/^/   /' || true
fi

echo "== start-up to the first painted window (Xvfb)"
startup_runs=$([ $quick -eq 1 ] && echo 3 || echo 10)
session python3 - "$build/app/lotsentry" "$raw" "$startup_runs" <<'PY' >"$raw/startup.txt"
# Starts lotsentry under one Xvfb again and again, in an empty working directory and in
# one with 100 watched auctions, and takes the wall time from just before exec to the
# moment Qt reports the main window's first paint flushed to the screen
# (qt.widgets.painting, "Flushing top level"), read from the message time stamps.
import datetime, os, shutil, signal, statistics, subprocess, sys, tempfile, time

exe, raw, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
display = ":%d" % (90 + os.getpid() % 100)
xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.0)

def watch_list(folder):
    with open(os.path.join(folder, "ls.cfg"), "w", newline="") as f:
        f.write("1 12 0 0 0 0 0 25 0 0\r\n2 perfuser\r\n")
        end = int(time.time()) + 86400
        for i in range(100):
            f.write("5 %d\tAuction number %d with a title of ordinary length\r\n" % (300000000 + i, i))
            f.write("6 0 %d 0\r\n" % (end + 60 * i))
    with open(os.path.join(folder, "site.cfg"), "w") as f:
        f.write("primary 127.0.0.1:9\nsecondary 127.0.0.1:9\nhost 127.0.0.1:9\n")

def one_run(prepare):
    folder = tempfile.mkdtemp(prefix="lotsentry-startup-")
    if prepare:
        watch_list(folder)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QT_LOGGING_RULES="qt.widgets.painting=true",
               QT_MESSAGE_PATTERN="%{time yyyy-MM-ddTHH:mm:ss.zzz}|%{message}")
    env.setdefault("XDG_RUNTIME_DIR", folder)
    started = time.time()
    proc = subprocess.Popen([exe], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    painted = None
    deadline = started + 20
    for line in proc.stderr:
        if "Flushing top level" in line:
            stamp = line.split("|", 1)[0]
            painted = datetime.datetime.fromisoformat(stamp).timestamp()
            break
        if time.time() > deadline:
            break
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    shutil.rmtree(folder, ignore_errors=True)
    return None if painted is None else (painted - started) * 1000.0

try:
    for label, prepare in (("empty", False), ("100 auctions", True)):
        times = [t for t in (one_run(prepare) for _ in range(runs)) if t is not None]
        if times:
            print("startup %s: median %.0f ms, min %.0f ms, max %.0f ms over %d runs"
                  % (label, statistics.median(times), min(times), max(times), len(times)))
        else:
            print("startup %s: no paint seen" % label)
finally:
    xvfb.terminate()
    xvfb.wait()
PY
sed 's/^/   /' "$raw/startup.txt"

echo "== writing $out"
mkdir -p "$(dirname "$out")"
python3 - "$raw" "$out" "$quick" <<'PY'
import json, os, platform, re, subprocess, sys, datetime

raw, out, quick = sys.argv[1], sys.argv[2], sys.argv[3] == "1"

def text(name):
    path = os.path.join(raw, name + ".txt")
    return open(path).read() if os.path.exists(path) else ""

rows = []
def row(what, figure, note=""):
    rows.append((what, figure, note))

# Parsers: Google Benchmark's bytes per second.
path = os.path.join(raw, "bench_parse.json")
if os.path.exists(path):
    for b in json.load(open(path))["benchmarks"]:
        if "bytes_per_second" in b:
            label = {"BM_StripTagsAndParseItemPage": "item page: StripTags + ParseItemPage",
                     "BM_ReduceListPageAndParseItemList": "list page: ReduceListPage + ParseItemList"
                     }.get(b["name"], b["name"])
            row("Parser, " + label, "%.0f MB/s" % (b["bytes_per_second"] / 1e6))

m = re.search(r"= ([\d.]+) requests/s", text("bench_site"))
if m:
    row("lotsentry-site, item pages over loopback", "%.0f requests/s" % float(m.group(1)))

m = re.search(r"best ratio ([\d.]+)", text("bench_update_pass"))
if m:
    row("Update pass, 100 auctions", "%.3f x its tick floor" % float(m.group(1)),
        "floor: 100 reads x 50 ms")

# The snipe arrivals get a table of their own: one column per path, side by side.
snipes = text("bench_snipe_arrival")
leads = re.findall(r"lead before the end \((.+?), (snipe offset \d+ s|own lead \d+ s with snipe "
                   r"offset \d+ s)\): min ([\d.]+) s, median ([\d.]+) s, max ([\d.]+) s over (\d+) "
                   r"snipes, (\d+) sent on a connection opened ahead", snipes)
syncs = re.findall(r"clock sync \((.+?)\): (\d+) ms wide, offset off by (-?\d+) ms, "
                   r"round trip (\d+) ms", snipes)
skipped = re.findall(r"^(.+?): not measured: (.*)$", snipes, re.M)
paths = []
for name in [p for p, *_ in syncs] + [p for p, *_ in leads]:
    if name not in paths:
        paths.append(name)
snipe_table = ""
if paths:
    cell = {}
    for path, width, error, trip in syncs:
        cell[(path, "sync")] = "%s ms wide, off by %s ms, round trip %s ms" % (width, error, trip)
    whats = []
    for path, what, low, median, high, count, ahead in leads:
        if what not in whats:
            whats.append(what)
        cell[(path, what)] = "median %s s, min %s s, max %s s (%s snipes, %s opened ahead)" % (
            median, low, high, count, ahead)
    snipe_table = "| | " + " | ".join(paths) + " |\n|---" + "|---" * len(paths) + "|\n"
    snipe_table += "| clock sync | " + " | ".join(cell.get((p, "sync"), "") for p in paths) + " |\n"
    for what in whats:
        snipe_table += "| lead, %s | " % what + " | ".join(cell.get((p, what), "") for p in paths) + " |\n"
    for path, why in skipped:
        snipe_table += "\n%s: not measured (%s).\n" % (path, why)
elif snipes:
    row("Snipe lead before the end", snipes.strip().splitlines()[-1])

for line in text("startup").splitlines():
    m = re.match(r"startup (.*?): median (\d+) ms, min (\d+) ms, max (\d+) ms over (\d+) runs", line)
    if m:
        row("Start-up to the first painted window (%s)" % m.group(1),
            "%s ms" % m.group(2), "min %s, max %s, %s runs, Xvfb" % (m.group(3), m.group(4), m.group(5)))

m = re.search(r"soak resident memory \(site minute: kB\): (.*)", text("soak"))
if m:
    samples = [tuple(int(x) for x in pair.split(":")) for pair in m.group(1).split()]
    kb = [k for _, k in samples]
    row("Soak, 100 auctions over %d site minutes: resident memory" % samples[-1][0],
        "%.1f MB at the start, %.1f MB at the end" % (kb[0] / 1024, kb[-1] / 1024),
        "after the first 5 minutes: %.1f to %.1f MB" % (min(kb[1:] or kb) / 1024, max(kb[1:] or kb) / 1024))

m = re.search(r"auctions over [\d.]+ s: CPU ([\d.]+)% of a core, resident ([\d.]+) MB", text("bench_idle"))
if m:
    row("Idle, 100 auctions: CPU", "%s%% of a core" % m.group(1))
    row("Idle, 100 auctions: resident memory", "%s MB" % m.group(2))
m = re.search(r"in their last hour over [\d.]+ s: CPU ([\d.]+)% of a core", text("bench_idle"))
if m:
    row("Idle, 100 auctions, 30 counting down in their last hour: CPU", "%s%% of a core" % m.group(1),
        "their time-left cells redrawn every second")

m = re.search(r"lotsentryd with 100 auctions over [\d.]+ s: CPU ([\d.]+)% of a core, resident ([\d.]+) MB", text("bench_daemon_idle"))
if m:
    row("lotsentryd at rest, 100 auctions: CPU", "%s%% of a core" % m.group(1), "aim: under 0.2%")
    row("lotsentryd at rest, 100 auctions: resident memory", "%s MB" % m.group(2), "aim: under 32 MB")
m = re.search(r"lotsentryd with 100 auctions, 30 in their last hour over [\d.]+ s: CPU ([\d.]+)% of a core, resident ([\d.]+) MB", text("bench_daemon_idle"))
if m:
    row("lotsentryd, 100 auctions, 30 in their last hour: CPU", "%s%% of a core" % m.group(1),
        "resident %s MB" % m.group(2))

known = {"bench_parse", "bench_site", "bench_update_pass", "bench_snipe_arrival", "bench_idle",
         "bench_daemon_idle"}
for name in sorted(f[:-4] for f in os.listdir(raw) if f.startswith("bench_") and f.endswith(".txt")):
    if name not in known and text(name).strip():
        row(name, text(name).strip().splitlines()[-1])

def first(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout.strip()
    except Exception:
        return "unknown"

cpu = "unknown"
for line in open("/proc/cpuinfo"):
    if line.startswith("model name"):
        cpu = line.split(":", 1)[1].strip()
        break
mem_kb = 0
for line in open("/proc/meminfo"):
    if line.startswith("MemTotal:"):
        mem_kb = int(line.split()[1])
osname = "unknown"
if os.path.exists("/etc/os-release"):
    for line in open("/etc/os-release"):
        if line.startswith("PRETTY_NAME="):
            osname = line.split("=", 1)[1].strip().strip('"')

# The test suite's two-core times are measured by hand (see that section); kept as they are.
kept = ""
if os.path.exists(out):
    previous = open(out).read()
    start = previous.find("\n## Test suite on two cores")
    if start >= 0:
        end = previous.find("\n## ", start + 1)
        kept = previous[start:] if end < 0 else previous[start:end] + "\n"

with open(out, "w") as f:
    f.write("# Performance record\n\n")
    f.write("Written by `scripts/perf-record.sh` (Release build); run it again to refresh this page.\n")
    if quick:
        f.write("\n**Quick run (`--quick`): short measurements, for checking the script only.**\n")
    f.write("\n| Measure | Figure | Note |\n|---|---|---|\n")
    for what, figure, note in rows:
        f.write("| %s | %s | %s |\n" % (what, figure, note))
    if snipe_table:
        f.write("\n## Snipe arrivals on three paths\n\n")
        f.write("How long before the end each snipe reached the site, by the site's own clock "
                "(2.6 s slow of the computer's); the window is [lead - 0.05 s, lead] for the lead "
                "(the offset, or the snipe's own), the "
                "aim 0.020 s inside the lead.\n\n")
        f.write(snipe_table)
    f.write("\n## Machine\n\n")
    f.write("- Measured: %s\n" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"))
    f.write("- CPU: %s, %s logical processors (nproc)\n" % (cpu, first(["nproc"])))
    f.write("- Memory: %.1f GB\n" % (mem_kb / 1024 / 1024))
    f.write("- OS: %s, kernel %s\n" % (osname, platform.release()))
    f.write("- Compiler: %s\n" % first(["c++", "--version"]).splitlines()[0])
    f.write("\n## What each figure is\n\n")
    f.write("- Parsers: bench_parse, a 50,000-byte item page and a 99-row list page, markup "
            "removed and read, in megabytes of page per second.\n")
    f.write("- lotsentry-site: bench_site, 16 clients at once on fresh connections, the "
            "program's exact request bytes.\n")
    f.write("- Update pass: bench_update_pass, the full pass over 100 auctions on the sandbox "
            "site divided by its floor (each read waits in 50 ms ticks).\n")
    f.write("- Snipe arrivals: bench_snipe_arrival, 20 snipes at each offset while update "
            "passes read trickling pages, on three paths: loopback; a relay inside the "
            "benchmark that holds every chunk 120 ms (+-15 ms) each way but accepts a "
            "connection at once; and kernel TCP, handshake included, between two network "
            "namespaces joined by a vde2 link (vde_switch and wirefilter) that delays every "
            "frame 120 ms (+-10 ms) each way (root only). The clock sync row gives the range "
            "the sync narrowed the offset to and how far its middle was from the site "
            "clock's true error; \"opened ahead\" counts the snipes sent on a connection "
            "opened before their moment. Every snipe must arrive once, inside [lead - "
            "0.05 s, lead] for its lead (the offset, or its own), the median within 0.02 s "
            "of the aim. Rerun alone: "
            "`scripts/test-session.sh build-perf/bench/bench_snipe_arrival` after a Release build.\n")
    f.write("- Start-up: exec of the real program to the first paint of its main window "
            "flushed to the X server (Qt's own qt.widgets.painting messages), under Xvfb.\n")
    f.write("- Idle: bench_idle, the running program with 100 auctions, CPU time and "
            "resident set from /proc over a minute (the update pass included); once with "
            "none in its last hour, once with 30 counting down every second.\n")
    f.write("- lotsentryd at rest: bench_daemon_idle, lotsentryd with 100 auctions in a "
            "prepared data folder, no session bus, CPU time and resident set from /proc over a "
            "minute (the update pass included); once with none in its last hour, once with "
            "30 in it.\n")
    f.write("- The long soak of the reliability suite (tests/reliability/test_soak.cpp) "
            "prints the resident memory every 5 minutes of site time.\n")
    f.write(kept)
print(open(out).read())
PY
