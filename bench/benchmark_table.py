#!/usr/bin/env python3
"""Turns the JSON results of the benchmark suites into one table, ours beside the peer's.

Usage: benchmark_table.py RESULTS.json... [--markdown FILE]
Prints the table; with --markdown also writes it, with the machine it ran on, to FILE.
"""

import argparse
import json
import os
import platform
import subprocess
import sys
from datetime import datetime, timezone

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

SDL_CHAIN = "`SDL_MixAudioFormat` chain"
SCALAR = "plain scalar rule"


def mix_rows():
    rows = []
    for size in (512, 2048, 4096):
        rows.append((f"`MixSamples`, 1 source, {size:,} B", f"BM_MixSamples/sources:1/bytes:{size}",
                     "`memcpy`", f"BM_Memcpy/bytes:{size}", 1.10, "within 10 %"))
    for count in (2, 4, 8):
        for size in (512, 2048, 4096):
            ours = f"BM_MixSamples/sources:{count}/bytes:{size}"
            goal = (0.125, "8x faster (aim 16x)") if count == 8 else (None, "")
            rows.append((f"`MixSamples`, {count} sources, {size:,} B", ours, SDL_CHAIN,
                         f"BM_SdlMixChain/sources:{count}/bytes:{size}", *goal))
            rows.append((f"`MixSamples`, {count} sources, {size:,} B", ours, SCALAR,
                         f"BM_ScalarRule/sources:{count}/bytes:{size}", None, ""))
    return rows


# (what, our benchmark, peer, peer's benchmark, largest ratio ours/peer allowed, goal in words);
# a benchmark name may end in ":counter" to take that counter instead of the time.
ROWS = mix_rows() + [
    ("`MixNextBlock`, 8 channels sounding, 4,096 B block", "BM_MixNextBlock",
     "`memcpy` of 9 x 4,096 B", "BM_MemcpyOfABlockAndItsSources", 3.0, "within 3x"),
    ("`ConvertWave`, 1 s 16-bit stereo 44,100 Hz to 8-bit mono 11,025 Hz", "Convert/cd_to_small",
     "`SDL_BuildAudioCVT` + `SDL_ConvertAudio`", "SdlConvert/cd_to_small", 1.0, "at least as fast"),
    ("`ConvertWave`, 1 s 8-bit mono 11,025 Hz to 8-bit stereo 44,100 Hz", "Convert/small_to_wide",
     "`SDL_BuildAudioCVT` + `SDL_ConvertAudio`", "SdlConvert/small_to_wide", 1.0, "at least as fast"),
    ("`SonomergeOpenWave`, 1 s 16-bit stereo 44,100 Hz file", "BM_SonomergeOpenWave",
     "`SDL_LoadWAV` + `SDL_ConvertAudio`", "BM_SdlLoadWavAndConvert", 1.0, "at least as fast"),
    ("text roll tick (`Timer1Timer`)", "BM_RollTick", "copy of a 240 x 320 32-bit image", "BM_ImageCopy", 8.0,
     "within 8x"),
    ("wipe step (`WipeTransition`)", "BM_WipeStep", "copy of a 240 x 320 32-bit image", "BM_ImageCopy", 8.0,
     "within 8x"),
    ("start-up to first paint of the title screen", "StartUpToFirstPaint/game/iterations:10/manual_time",
     "bare Qt window", "StartUpToFirstPaint/bare_window/iterations:10/manual_time", 1.5, "within 1.5x"),
    ("CPU time over 10 s idle on the title screen", "IdleWindow/game/iterations:1/manual_time:cpu_ms",
     "bare Qt window", "IdleWindow/bare_window/iterations:1/manual_time:cpu_ms", 2.0, "within 2x"),
    ("resident memory on the title screen", "IdleWindow/game/iterations:1/manual_time:rss_mib",
     "bare Qt window", "IdleWindow/bare_window/iterations:1/manual_time:rss_mib", 2.0, "within 2x"),
    ("click to sound, the first cue after idle (device closed)",
     "ClickLatency/game_after_idle/iterations:1/manual_time", "SDL2 program, device kept open",
     "ClickLatency/sdl_peer/iterations:1/manual_time", 1.5, "within 1.5x"),
    ("click to sound, a cue on the open device", "ClickLatency/game_on_open_device/iterations:1/manual_time",
     "SDL2 program, device kept open", "ClickLatency/sdl_peer/iterations:1/manual_time", 1.5, "within 1.5x"),
    ("CPU time over 10 s idle on the title screen, with the sound server's",
     "IdleOnSoundServer/game/iterations:1/manual_time:cpu_ms", "bare Qt window and the sound server",
     "IdleOnSoundServer/bare_window/iterations:1/manual_time:cpu_ms", (2.0, 20.0), "within 2x + 20 ms"),
    ("dropouts in 20 plays of a cue, every core busy", "Dropouts/sonomerge_play/iterations:1:dropouts",
     "`pacat` playing the rendered bytes", "Dropouts/pacat/iterations:1:dropouts", (1.0, 0.0), "no more than the peer"),
]


# Why a row misses its goal, for the rows whose cause is known; shown only when they miss.
MISS_REASONS = {
    "text roll tick (`Timer1Timer`)":
        "each tick scrolls the whole view through the toolkit's `BitmapCanvas::bitBlt`, which copies "
        "every row into a scratch vector and then chooses the raster operation pixel by pixel "
        "(`combine`), so a plain source copy runs as a scalar loop instead of a `memcpy`; one tick in "
        "27 also draws a line of text.",
    "wipe step (`WipeTransition`)":
        "four whole-area block copies go through the toolkit's per-pixel `BitmapCanvas::combine`, two "
        "of them looking up the pattern brush per pixel (`brushAt`), where the peer is one vectorised "
        "copy. Choosing the operation once per row and reading the pattern a row at a time would bring "
        "each copy close to a `memcpy`.",
    "start-up to first paint of the title screen":
        "FluidSynth and what it brings (JACK, readline, libinstpatch, GObject) load only with the "
        "music module at the first music cue, which leaves 80 shared libraries against the bare "
        "window's 48: SDL2's PulseAudio client still brings sndfile, FLAC, Vorbis, Opus, mpg123 and "
        "LAME at start; its labels and buttons need fontconfig and the IPA fonts through FreeType "
        "(the bare window opens no font file at all), and its mixer opens SDL's audio device and "
        "preloads the click cue.",
    "CPU time over 10 s idle on the title screen":
        "the bare window sleeps in its event loop and uses no CPU at all, so no ratio is finite. The "
        "game's main thread wakes every 50 ms for the main window's debug readout (`Timer3`) and the "
        "story screen's score labels; the audio device is closed after a second without sound.",
    "click to sound, the first cue after idle (device closed)":
        "opening the device again costs the sound server's connection and stream set-up before the "
        "first block can play.",
    "dropouts in 20 plays of a cue, every core busy":
        "the game's stream keeps about two SDL buffers (some 190 ms) at the server where `pacat` "
        "keeps 2 s; with every core busy and the private server not running real-time, a play breaks "
        "up now and then. Twice the buffer broke up none in a run of 20, but made a click on an open "
        "device 2.5 times later than the peer's.",
}


def load(paths):
    """Benchmark name -> result: the fastest of its repetitions, since load on the machine only
    ever adds time."""
    results, context = {}, {}
    for path in paths:
        with open(path) as file:
            data = json.load(file)
        context = context or data.get("context", {})
        for entry in data["benchmarks"]:
            if entry.get("run_type") == "aggregate":
                continue
            name = entry.get("run_name", entry["name"])
            kept = results.get(name)
            if kept is None or entry["real_time"] < kept["real_time"]:
                results[name] = entry
    return results, context


def value_of(results, key):
    """(value, text): nanoseconds for a time, the counter itself for name:counter."""
    counters = (":cpu_ms", ":rss_mib", ":dropouts")
    name, _, counter = key.rpartition(":") if key.endswith(counters) else (key, "", "")
    entry = results.get(name)
    if entry is None or entry.get("error_occurred"):
        return None, "not measured"
    if counter == "cpu_ms":
        return entry[counter], f"{entry[counter]:.1f} ms"
    if counter == "rss_mib":
        return entry[counter], f"{entry[counter]:.1f} MiB"
    if counter == "dropouts":
        return entry[counter], f"{entry[counter]:.0f}"
    ns = entry["real_time"] * TO_NS[entry["time_unit"]]
    return ns, format_time(ns)


def format_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def table(results):
    """The table, and the reasons for the rows that miss their goal."""
    missed = []
    lines = ["| our code | ours | peer | peer's | ours / peer | goal | result |",
             "|---|---:|---|---:|---:|---|---|"]
    for what, ours_key, peer, peer_key, limit, goal in ROWS:
        ours, ours_text = value_of(results, ours_key)
        theirs, peer_text = value_of(results, peer_key)
        # A limit (factor, allowance) is met by up to factor x the peer's figure plus the allowance.
        factor, allowance = limit if isinstance(limit, tuple) else (limit, 0.0)
        if ours is None or theirs is None:
            ratio_text, result = "—", "not measured"
        elif theirs == 0 and ours <= allowance:
            ratio_text, result = "—", "met" if limit else ""
        elif theirs == 0:
            ratio_text, result = "∞", "missed: the peer uses none" if limit else ""
        else:
            ratio = ours / theirs
            ratio_text = f"{ratio:.3g}" + (f" ({1 / ratio:.3g}x faster)" if ratio < 1 else "")
            if limit is None:
                result = ""
            elif ours <= factor * theirs + allowance:
                result = "met"
            else:
                result = f"missed by {ours / (factor * theirs + allowance) - 1:.1%}"
        if result.startswith("missed") and what in MISS_REASONS:
            missed.append(f"- {what}: {MISS_REASONS[what]}")
        goal_text = f"{goal} (≤ {factor:g}" + (f" x peer + {allowance:g})" if allowance else ")") if limit else "—"
        lines.append(f"| {what} | {ours_text} | {peer} | {peer_text} | {ratio_text} | {goal_text} | {result} |")
    return "\n".join(lines), "\n".join(missed)


def machine(context):
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as file:
        for line in file:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    os_name = platform.system()
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release") as file:
            fields = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
        os_name = fields.get("PRETTY_NAME", os_name).strip('"')
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[:1]
    load = context.get("load_avg", [])
    return [f"- CPU: {cpu}, {os.cpu_count()} cores",
            f"- OS: {os_name}, kernel {platform.release()}",
            f"- Compiler: {compiler[0] if compiler else 'unknown'}; CMake preset `release`",
            f"- Load average when the suites started: {', '.join(f'{x:.2f}' for x in load) or 'unknown'}",
            f"- Run: {datetime.now(timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results", nargs="+")
    parser.add_argument("--markdown")
    args = parser.parse_args()
    results, context = load(args.results)
    text, missed = table(results)
    print(text)
    if missed:
        print("\nRows that miss their goal:\n" + missed)
    if args.markdown:
        with open(args.markdown, "w") as file:
            file.write(MARKDOWN.format(table=text, missed=missed or "None.", machine="\n".join(machine(context))))
    return 0


MARKDOWN = """# Benchmarks

The latest run of `./bench.sh`: each suite in `bench/` measures our code and its peer in the same
program and the same run. Times are the fastest of ten repetitions, as load on the machine only
ever adds time; the repetitions run in random order among the suite's benchmarks, so that a change
of load touches ours and the peer's alike. The whole-process rows are the mean of ten starts and
one ten-second idle run each. "ours / peer" below 1 means we are faster.

{table}

## Rows that miss their goal

{missed}

## Machine

{machine}

## How the rows are measured

- `MixSamples` mixes eight different noise sources; the single-source row is compared with
  `memcpy` on the same buffers. The SDL chain fills the block with silence and applies
  `SDL_MixAudioFormat(AUDIO_U8, SDL_MIX_MAXVOLUME)` once per source, as SDL_mixer builds a block.
- `MixNextBlock` runs a session on the offline device with 4,096-byte blocks and eight endless
  plays of different lengths, so that blocks are cut where the waves start over. Its peer copies
  nine 4,096-byte pieces: one 36 KiB `memcpy` takes glibc's `rep movsb` path, which is many times
  slower on some machines and would flatter the mixer.
- Conversion and loading start from a fresh heap copy of the samples on both sides; the loading
  rows read the same file from a temporary folder.
- The roll tick is measured over whole lines (drawing, feeding rows, the empty ticks); the wipe
  step over the sixteen steps of a dissolve. The peer is one `QPainter::drawImage` of a 240 x 320
  RGB32 image onto another in source mode.
- The whole-process rows start the game (a copy in a temporary folder, with its `dat/` and `cg/`)
  and `bare_window` headless (`QT_QPA_PLATFORM=offscreen`, `SDL_AUDIODRIVER=dummy`). The first
  paint is the first "Flushing" line of Qt's own `qt.widgets.painting` log, switched on through
  `QT_LOGGING_RULES`. The idle run, without that log, waits 3 s, then reads the CPU time of all
  threads (`/proc/PID/stat`, `/proc/PID/task/*/schedstat`) over 10 s and `VmRSS` from
  `/proc/PID/status`.
- The sound-server rows run a private PulseAudio server (null sinks only, "Speakers" listed first
  and "Headphones" the default, the latter 8-bit mono 11,025 Hz) as the tests do, and read the
  default sink's monitor with `parec`. Click to sound: under Xvfb, `xdotool` clicks the title
  screen's start button (the peer, `sdl_click_peer`, opens the default device once, with the
  game's buffer of 1,024 frames, and queues "1.wav" on every click); the time runs from the click
  to the first byte at the monitor that is not silence, the median of ten starts. "After idle"
  clicks once the game's stream has left the server, "open device" as soon as the window is up.
  The idle row is the headless idle run with the sound on that server, adding the server's CPU
  time. Dropouts: with one spinning thread per core, "2.wav" is played 20 times by
  `sonomerge-play` and by `pacat` from the bytes `sonomerge-render` makes of it; a recording that
  does not hold those bytes unbroken counts as a dropout.
- Google Benchmark's "Library was built as DEBUG" warning refers to the Debian package of the
  benchmark library itself; the code measured is built with the `release` preset (`-O3`).
"""

if __name__ == "__main__":
    sys.exit(main())
