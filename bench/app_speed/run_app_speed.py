#!/usr/bin/env python3
"""Measures the whole player over a full-size library: seeds a vault with two remembered sources of
100,000 channels in 500 groups, 50,000 movies and 10,000 series each, serves an ffmpeg-made HLS stream and the
artwork from 127.0.0.1, runs app_speed_bench (a fresh process per start-up and per run of channel clicks, then
whole sessions), the command-line mpv on the same addresses and the guide grid's scroll benchmark. Then, for each size of a
generated provider-shaped local playlist, the first import on an empty profile and the restart on the profile
it left, each to the first frame with the library and with the process's peak resident memory. Prints the
median of each figure with the machine's core count and load average. Needs a display (run it under
xvfb-run, with a window manager for the clicks) and xdotool; needs no network.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_ROOT / "tests" / "harness" / "ci"))

from loopback_media import LoopbackFileServer, artwork_routes, make_artwork, make_media, media_routes  # noqa: E402

# name: (goal, unit, how the goal reads); a goal of None is reported without one.
GOALS = {
    "first_frame_ms": (lambda v: v < 1000, "under 1000 ms"),
    "library_frame_ms": (lambda v: v < 1500, "under 1500 ms"),
    "startup_stall_ms": (lambda v: v <= 16, "no gap over 16 ms"),
    "first_click_ms": (lambda v: v <= 50, "at most 50 ms"),
    "later_click_ms": (lambda v: v <= 50, "at most 50 ms"),
    "rest_rss_mb": (lambda v: v < 300, "under 300 MB"),
    "search_stall_ms": (lambda v: v <= 16, "no gap over 16 ms"),
    "switch_source_stall_ms": (lambda v: v <= 16, "no gap over 16 ms"),
    "channel_list_p95_ms": (lambda v: v < 16.7, "under 16.7 ms"),
    "channel_list_max_ms": (lambda v: v <= 50, "no frame over 50 ms"),
    "poster_grid_p95_ms": (lambda v: v < 16.7, "under 16.7 ms"),
    "poster_grid_max_ms": (lambda v: v <= 50, "no frame over 50 ms"),
    "guide_down_p95_ms": (lambda v: v < 16.7, "under 16.7 ms"),
    "guide_down_max_ms": (lambda v: v <= 50, "no frame over 50 ms"),
    "import_100k_library_ms": (lambda v: v <= 2000, "at most 2000 ms"),
    "restart_100k_library_ms": (lambda v: v <= 1000, "at most 1000 ms"),
    "import_1m_library_ms": (lambda v: v <= 6000, "at most 6000 ms"),
    "restart_1m_library_ms": (lambda v: v <= 4000, "at most 4000 ms"),
    "import_1m_peak_rss_mb": (lambda v: v < 1500, "under 1500 MB"),
    "restart_1m_peak_rss_mb": (lambda v: v < 1200, "under 1200 MB"),
}

# Entries of the generated local playlists, by the label their figures carry.
IMPORT_SIZES = {"100k": 100_000, "1m": 1_000_000}


def load_average() -> float:
    return os.getloadavg()[0]


def parse_figures(output: str) -> dict:
    figures = {}
    for line in output.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "figure":
            figures.setdefault(parts[1], []).append(float(parts[2]))
    return figures


class Results:
    def __init__(self):
        self.values = {}
        self.loads = {}

    def add(self, figures: dict, load: float):
        for name, values in figures.items():
            self.values.setdefault(name, []).extend(values)
            self.loads.setdefault(name, []).append(load)

    def median(self, name):
        values = self.values.get(name)
        return statistics.median(values) if values else None

    def print(self):
        print(f"\ncores: {os.cpu_count()}; figures are medians; load is the 1-minute load average at each run")
        for name in sorted(self.values):
            value = self.median(name)
            loads = ", ".join(f"{x:.1f}" for x in self.loads[name])
            samples = ", ".join(f"{x:.1f}" for x in self.values[name])
            verdict = ""
            if name in GOALS:
                check, text = GOALS[name]
                verdict = f"  goal {text}: {'met' if check(value) else 'MISSED'}"
            print(f"{name:28} {value:10.1f}{verdict}\n{'':28} runs [{samples}] load [{loads}]")
        cli = self.median("mpv_cli_ms")
        switch = self.median("switch_ms")
        if cli is not None and switch is not None:
            met = switch - cli <= 100
            print(f"{'switch_minus_mpv_cli_ms':28} {switch - cli:10.1f}  goal within 100 ms: {'met' if met else 'MISSED'}")
        # Against the first source alone, and against both sources' libraries after the first round trip:
        # the controller keeps the library of every source it has shown.
        after = self.median("source_rss_after_mb")
        for name, base in [("source_rss_growth_percent", "source_rss_before_mb"),
                           ("source_rss_growth_after_round_trip_percent", "source_rss_round_trip_mb")]:
            before = self.median(base)
            if before and after:
                growth = 100 * (after / before - 1)
                print(f"{name:28} {growth:10.1f}  goal no growth beyond 10 %: {'met' if growth <= 10 else 'MISSED'}")


def run_bench(binary: Path, mode: str, env: dict, log: Path, *arguments: str) -> dict:
    env = dict(env, NIMBRAL_BENCH_LOG=str(log), NIMBRAL_BENCH_SPAWN_NS=str(time.monotonic_ns()))
    done = subprocess.run([str(binary), mode, *arguments], env=env, capture_output=True, text=True, timeout=900)
    if done.returncode != 0:
        print(f"app_speed_bench {mode} failed ({done.returncode}):\n{done.stdout}\n{done.stderr[-3000:]}")
    return parse_figures(done.stdout)


def fresh_profile(home: Path, base_env: dict) -> dict:
    """An empty home of its own, so that nothing of the user's is read or written."""
    if home.exists():
        shutil.rmtree(home)
    for folder in ["data", "config", "cache", "runtime"]:
        (home / folder).mkdir(parents=True)
    (home / "runtime").chmod(0o700)
    return dict(base_env, HOME=str(home), XDG_DATA_HOME=str(home / "data"), XDG_CONFIG_HOME=str(home / "config"),
                XDG_CACHE_HOME=str(home / "cache"), XDG_RUNTIME_DIR=str(home / "runtime"))


def labelled(figures: dict, mode: str, label: str) -> dict:
    """import_library_frame_ms of the 100k playlist becomes import_100k_library_ms, and so on."""
    return {name.replace(f"{mode}_", f"{mode}_{label}_", 1).replace("_library_frame_ms", "_library_ms"): values
            for name, values in figures.items()}


def import_and_restart(build: Path, work: Path, base_env: dict, sizes: list, runs: int, results: "Results"):
    bench = build / "bench" / "app_speed_bench"
    with tempfile.TemporaryDirectory(prefix="app-speed-playlists-") as folder:
        for label in sizes:
            playlist = Path(folder) / f"provider_{label}.m3u"
            subprocess.run([str(build / "bench" / "m3u_parse_bench"), "--write-playlist", "provider",
                            str(IMPORT_SIZES[label]), str(playlist)], check=True, capture_output=True)
            print(f"{label} playlist: {playlist.stat().st_size / 1e6:.0f} MB")
            for run in range(runs):
                env = fresh_profile(work / f"import_{label}_home", base_env)
                load = load_average()
                results.add(labelled(run_bench(bench, "import", env, work / f"import_{label}_{run}.log",
                                               str(playlist)), "import", label), load)
                load = load_average()
                results.add(labelled(run_bench(bench, "restart", env, work / f"restart_{label}_{run}.log"),
                                     "restart", label), load)
            playlist.unlink()


def mpv_cli_ms(address: str) -> float:
    start = time.monotonic()
    subprocess.run(["mpv", "--no-config", "--vo=null", "--ao=null", "--frames=1", address],
                   capture_output=True, timeout=60, check=True)
    return (time.monotonic() - start) * 1000


def guide_scroll(binary: Path, env: dict) -> dict:
    done = subprocess.run([str(binary), "--benchmark_filter=/100000", "--benchmark_format=json"],
                          env=env, capture_output=True, text=True, timeout=900)
    if done.returncode != 0:
        print(f"guide_grid_scroll_bench failed:\n{done.stderr[-2000:]}")
        return {}
    figures = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        for counter in ["down_p50_ms", "down_p95_ms", "down_max_ms"]:
            if counter in entry:
                figures.setdefault("guide_" + counter, []).append(float(entry[counter]))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(SOURCE_ROOT / "build" / "release"), help="a Release build folder")
    parser.add_argument("--startups", type=int, default=5)
    parser.add_argument("--sessions", type=int, default=3)
    parser.add_argument("--firstclicks", type=int, default=5, help="fresh starts that click channel rows")
    parser.add_argument("--skip-guide", action="store_true")
    parser.add_argument("--imports", type=int, default=3, help="first imports (each with a restart) per playlist")
    parser.add_argument("--import-sizes", default=",".join(IMPORT_SIZES),
                        help=f"comma-separated playlist sizes of {', '.join(IMPORT_SIZES)}")
    arguments = parser.parse_args()
    sizes = [size for size in arguments.import_sizes.split(",") if size]
    unknown = [size for size in sizes if size not in IMPORT_SIZES]
    if unknown:
        parser.error(f"unknown playlist sizes: {', '.join(unknown)}")
    build = Path(arguments.build).resolve()
    bench = build / "bench" / "app_speed_bench"
    seeder = build / "tests" / "harness_vault_seeder"
    work = build / "app-speed"
    work.mkdir(parents=True, exist_ok=True)
    env = fresh_profile(work / "home", dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", QT_QPA_PLATFORM="xcb"))
    # The heap setting run.sh starts the player with.
    tunables = env.get("GLIBC_TUNABLES", "")
    if "glibc.malloc.hugetlb" not in tunables:
        env["GLIBC_TUNABLES"] = f"{tunables}:glibc.malloc.hugetlb=1" if tunables else "glibc.malloc.hugetlb=1"
    seeded = arguments.startups > 0 or arguments.sessions > 0 or arguments.firstclicks > 0
    media = make_media(work / "media") if seeded else None
    artwork = make_artwork(work / "artwork") if seeded else None
    results = Results()
    with LoopbackFileServer({**media_routes(media), **artwork_routes(artwork)} if seeded else {}) as server:
        # The companion portal is the loopback server too: its calls fail there and reach nothing else.
        env["NIMBRAL_PORTAL_URL"] = server.origin
        # A sound device that takes everything, as in the harness runs: without one every open reports an
        # audio error and the controller retries channels that play.
        alsa_config = work / "asound.conf"
        alsa_config.write_text("pcm.!default { type null }\nctl.!default { type hw card 0 }\n", encoding="utf-8")
        env["ALSA_CONFIG_PATH"] = str(alsa_config)
        if seeded:
            started = time.monotonic()
            subprocess.run([str(seeder), "--generated", server.origin, "2"], env=env, check=True)
            print(f"vault seeded in {time.monotonic() - started:.1f} s")
        for run in range(arguments.startups):
            load = load_average()
            results.add(run_bench(bench, "startup", env, work / f"startup_{run}.log"), load)
        for run in range(arguments.firstclicks):
            load = load_average()
            results.add(run_bench(bench, "firstclick", env, work / f"firstclick_{run}.log"), load)
        for run in range(arguments.sessions):
            load = load_average()
            results.add(run_bench(bench, "session", env, work / f"session_{run}.log"), load)
        if arguments.sessions > 0:
            load = load_average()
            results.add({"mpv_cli_ms": [mpv_cli_ms(f"{server.origin}/hls/index.m3u8?channel={n * 997}")
                                        for n in range(1, 9)]}, load)
        if arguments.imports > 0:
            import_and_restart(build, work, env, sizes, arguments.imports, results)
    if not arguments.skip_guide:
        load = load_average()
        results.add(guide_scroll(build / "bench" / "guide_grid_scroll_bench", env), load)
    results.print()


if __name__ == "__main__":
    main()
