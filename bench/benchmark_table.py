#!/usr/bin/env python3
"""Turns the JSON results of the benchmark suites into one table, ours beside the peer's.

Usage: benchmark_table.py RESULTS.json... [--before RESULTS.json...] [--markdown FILE] [--noise TEXT]
                          [--section realtime]
Prints the table; with --markdown also writes it, with the machine it ran on, to FILE. The results
given after --before are an earlier build's, kept in bench/before/: their benchmarks are named
"before/NAME" in the rows. --section prints that section's table alone.
Each figure is the median of its repetitions, with their range (or, for the whole-process
rows, their interquartile range) beside it; the ratio is that of the medians.
"""

import argparse
import dataclasses
import json
import os
import platform
import statistics
import subprocess
import sys
from collections import defaultdict
from dataclasses import dataclass
from datetime import datetime, timezone
from typing import Callable, Optional, Union

from cpu_facts import Cpu, cpu_of, gain_operations, touched_kib, unity_operations

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


@dataclass
class Row:
    """One line of the table.

    ours and peer name a benchmark run; ":cpu" after the name takes its CPU time instead of its
    real time, ":cpu_ms", ":rss_mib" or ":dropouts" one of its counters. A number as peer is a
    fixed budget in nanoseconds. limit is the largest ratio ours / peer that meets the goal, or
    (factor, allowance): met by up to factor x the peer's figure plus the allowance.
    """
    what: str
    ours: str
    peer_text: str
    peer: Union[str, float]
    limit: Union[float, tuple]
    goal: str
    spread: str = "range"  # or "iqr"
    # Shown when the row misses its goal; a function of the CPU that ran the row, where the cause
    # lies in the machine.
    cause: Optional[Union[str, Callable[[Cpu], str]]] = None
    # The instruction set our side runs: MIXER_SET for the one the mixer takes on this CPU, a
    # set's name for a build for it, or BASELINE.
    instructions: str = "baseline"
    # Whether the ratio moves with the CPU: "yes", with the reason in the notes, or "little".
    cpu_bound: str = "little"


MIXER_SET = "mixer"
INSTRUCTIONS = {"baseline": "x86-64 baseline (SSE2); libraries choose their own"}
SDL_CHAIN = "`SDL_MixAudioFormat` chain, U8"
SDL_CHAIN_S16 = "`SDL_MixAudioFormat` chain, S16 (as many samples)"
SCALAR = "plain rule, vectorised for the same instruction set (sources outer, `int` sums)"
FLOOR = "bandwidth floor: read the 8 sources, write the block (compiler-vectorised)"
FLOOR_S16 = "16-bit bandwidth floor: read the 8 sources, write the block, as many bytes (compiler-vectorised)"
LIMIT = "the machine's limit: read the 8 sources, write the block, widest loads"
SETS = ("SSE2", "AVX2", "AVX-512BW", "AVX-512BW+GFNI")
# A block of 4,096 bytes lasts 46.4 ms at the mixer's fastest format, 44,100 Hz stereo.
BLOCK_PLAY_NS = 4096 / 88200 * 1e9
DIFFERENT_ALGORITHMS = ("; different algorithms: ours a box average down and linear steps up, SDL "
                        "its own resampler")


def wider_build_rows(what, benchmark, sets=(1, 2)):
    """Each build of a mixer against the next narrower one, 8 sources into 4,096 bytes."""
    return [Row(f"{what}, 8 sources, 4,096 B, {SETS[index]} build",
                f"{benchmark}/set:{index}/sources:8/bytes:4096", f"the {SETS[index - 1]} build",
                f"{benchmark}/set:{index - 1}/sources:8/bytes:4096", 1.0, "faster",
                cause=f"{SETS[index]} and {SETS[index - 1]} are the same loops; wider vectors pay off only "
                      f"while the loads keep up.", instructions=SETS[index], cpu_bound="yes")
            for index in sets]


def l1_text(cpu):
    return f"the {cpu.l1d_kib} KiB L1 data cache" if cpu.l1d_kib else "the L1 data cache"


def floor_cause(size, sources=8):
    def cause(cpu):
        touched = touched_kib(size, sources)
        fits = cpu.l1d_kib is None or touched <= cpu.l1d_kib
        where = (f"fit in {l1_text(cpu)}, so the floor reads at the cache's speed and the mixer is bound by its "
                 f"arithmetic" if fits else f"do not fit in {l1_text(cpu)}, so both wait on the L2 cache")
        return f"the sources and the block, {touched:g} KiB, {where} ({cpu.name})."
    return cause


def limit_cause(size):
    def cause(cpu):
        operations = unity_operations(cpu, 8)
        call = " At 512 B a call costs some 10 ns more (the choice of loop, its constants and pointers)." \
            if size == 512 else ""
        if operations is None:
            return (f"from the L1 cache the limit waits on its loads alone, while the mixer's {cpu.mixer_set} loop "
                    f"is the compiler's, its operations not counted.{call}")
        # The limit joins eight loads with three-way ORs on AVX-512 (four operations), else two-way (seven).
        joins = 4 if cpu.width >= 64 else 7
        ours, limit = cpu.cycles_for(operations, 8), cpu.cycles_for(joins, 8)
        bound = (f"; {cpu.throughput()}, so a vector takes at least {ours:g} cycles against the limit's "
                 f"{limit:g}, {ours / limit:.2f}x" if ours and limit else f"; {cpu.throughput()}")
        return (f"from {l1_text(cpu)} the limit waits on its eight loads a vector, while the mixer "
                f"({cpu.mixer_set}) spends {operations} vector operations on each {cpu.width} bytes of output"
                f"{bound}.{call}")
    return cause


STRETCHES = ("each stretch costs a call, a pass over the plays and a partial last vector, and its sources start "
             "at any byte, where the uncut call's start at the waves' own; the cuts fall where the waves start "
             "over, about four to a block, and the loop that ends at each is a branch the CPU cannot foresee.")


def mixer_rows():
    rows = []
    for size in (512, 2048, 4096):
        rows.append(Row(f"`MixSamples`, 1 source, {size:,} B", f"BM_MixSamples/sources:1/bytes:{size}",
                        "`memcpy`", f"BM_Memcpy/bytes:{size}", 1.10, "within 10 %",
                        cause="a single source is copied by an inlined `memcpy` of the same buffers, so the two "
                              "rows run the same code: the gap is the load on the machine between their "
                              "repetitions (see the ranges)."))
    for count in (2, 4, 8):
        for size in (512, 2048, 4096):
            what = f"`MixSamples`, {count} sources, {size:,} B"
            ours = f"BM_MixSamples/sources:{count}/bytes:{size}"
            mixed = dict(instructions=MIXER_SET, cpu_bound="yes")
            rows.append(Row(what, ours, SDL_CHAIN, f"BM_SdlMixChain/sources:{count}/bytes:{size}", 0.125,
                            "8x faster", **mixed))
            rows.append(Row(what, ours, SDL_CHAIN_S16, f"BM_SdlMixChainS16/sources:{count}/bytes:{size}", 0.125,
                            "8x faster", **mixed))
            rows.append(Row(what, ours, SCALAR, f"BM_ScalarRule/sources:{count}/bytes:{size}", 0.5,
                            "2x faster", **mixed))
            if count == 8:
                rows.append(Row(what, ours, FLOOR, f"BM_BandwidthFloor/bytes:{size}", 2.5, "within 2.5x",
                                cause=floor_cause(size), **mixed))
                rows.append(Row(what, ours, LIMIT, f"BM_ReadLimit/bytes:{size}", 1.35, "within 1.35x",
                                cause=limit_cause(size), **mixed))
    rows += wider_build_rows("`MixSamples`", "BM_MixSamplesWith", (1, 2, 3))
    for index, name in enumerate(SETS):
        rows.append(Row(f"`MixSamples`, 8 sources, 4,096 B, {name} build",
                        f"BM_MixSamplesWith/set:{index}/sources:8/bytes:4096",
                        f"plain rule built for {name} (sources outer, `int` sums)",
                        f"BM_ScalarRuleWith/set:{index}/sources:8/bytes:4096", 0.5, "2x faster",
                        instructions=name, cpu_bound="yes"))
    block = "`MixNextBlock`, 8 channels sounding, 4,096 B block"
    on_waves = dict(instructions=MIXER_SET, cpu_bound="yes")
    rows += [
        Row(f"{block}, cut where the waves start over (about 5 stretches)", "BM_MixNextBlock",
            "one uncut `MixSamples` call over the same eight waves", "BM_MixSamplesOverTheEightWaves", 1.3,
            "within 1.3x",
            cause=STRETCHES, **on_waves),
        Row(block, "BM_MixNextBlock", "copy of what it touches: the limit reading 8 x 4,096 B of the same waves "
            "and writing the block", "BM_ReadLimitOverTheEightWaves", 2.25, "within 1.5 x 1.5", cause=STRETCHES,
            **on_waves),
        Row(f"{block}, written: the program thread's CPU time through the SDL stream, its audio thread and "
            "the block-done message", "BM_MixNextBlockThroughTheDevice/iterations:500:cpu",
            "the block's play time at 44,100 Hz stereo", BLOCK_PLAY_NS, 0.01, "at most 1 % of it",
            cause="each block comes back as a message that wakes the program's event loop; the waking, "
                  "not the mixing, takes most of the time.", instructions=MIXER_SET),
    ]
    return rows


def wide_rows():
    """16-bit output: the 16-bit mixer beside its own floor, SDL's S16 chain and its builds."""
    rows = []
    mixed = dict(instructions=MIXER_SET, cpu_bound="yes")
    for size in (512, 2048, 4096):
        what = f"`MixSamples16`, 8 sources, {size:,} B ({size // 2:,} samples)"
        ours = f"BM_MixSamples16/sources:8/bytes:{size}"
        rows.append(Row(what, ours, FLOOR_S16, f"BM_BandwidthFloorS16/bytes:{size}", 2.5, "within 2.5x",
                        cause=floor_cause(size), **mixed))
        if size == 4096:  # the chain's runs count samples: 2,048 of them
            rows.append(Row(what, ours, SDL_CHAIN_S16, f"BM_SdlMixChainS16/sources:8/bytes:{size // 2}", 0.125,
                            "8x faster", **mixed))
    rows += wider_build_rows("`MixSamples16`", "BM_MixSamples16With")
    return rows


def voice_rows():
    """The mixer with plays at a volume or panned, against the same mix at unity and the floor."""
    rows = []
    mixed = dict(instructions=MIXER_SET, cpu_bound="yes")
    def arithmetic(count):
        def cause(cpu):
            unity = unity_operations(cpu, count) if count > 1 else None
            beside = (f", where the unity mixer spends {unity} on {count} sources" if unity else
                      ", where one source at unity is a `memcpy`" if count == 1 else "")
            ours = cpu.cycles_for(gain_operations(count), count)
            bound = f"; {cpu.throughput()}: {ours:g} cycles a vector at least" if ours else ""
            return (f"each source's {cpu.width} bytes are widened to two vectors of words, multiplied and added, "
                    f"six vector operations, and three more a vector for the sums' shifts and the pack: "
                    f"{gain_operations(count)} on {count} source{'s' if count > 1 else ''}{beside} ({cpu.mixer_set}"
                    f"){bound}. The rule's floor of each term in 16ths of a step needs each product apart.")
        return cause

    def cached(size):
        return lambda cpu: (floor_cause(size)(cpu).replace("the mixer is", "the gain mixer is") + " Each "
                            + arithmetic(8)(cpu).removeprefix("each "))

    for index, voices in enumerate(("at a volume", "panned")):
        name = f"BM_MixWithGains/voices:{index}"
        sizes = [(count, 4096) for count in (1, 2, 4)] + [(8, size) for size in (512, 2048, 4096)]
        for count, size in sizes:
            sources = "1 source" if count == 1 else f"{count} sources"
            rows.append(Row(f"`MixWithGains`, {sources} {voices}, {size:,} B", f"{name}/sources:{count}/bytes:{size}",
                            "`MixSamples` of the same sources at unity",
                            f"BM_MixSamples/sources:{count}/bytes:{size}", 1.5, "within 1.5x",
                            cause=arithmetic(count), **mixed))
        for size in (512, 2048, 4096):
            rows.append(Row(f"`MixWithGains`, 8 sources {voices}, {size:,} B", f"{name}/sources:8/bytes:{size}", FLOOR,
                            f"BM_BandwidthFloor/bytes:{size}", 2.0, "within 2x", cause=cached(size), **mixed))
    for index, voices in enumerate(("at volumes of their own", "panned")):
        rows.append(Row(f"`MixNextBlock`, 8 channels sounding {voices}, 4,096 B block",
                        f"BM_MixNextBlockWithGains/voices:{index}", "the same blocks at unity", "BM_MixNextBlock",
                        2.0, "within 2x", cause=arithmetic(8), **mixed))
    for index in (0, 1, 2):
        rows.append(Row(f"`MixWithGains`, 8 sources panned, 4,096 B, {SETS[index]} build",
                        f"BM_MixWithGainsWith/set:{index}/sources:8/bytes:4096",
                        f"`MixSamples` of the same sources, {SETS[index]} build",
                        f"BM_MixSamplesWith/set:{index}/sources:8/bytes:4096", 2.0, "within 2x", cause=arithmetic(8),
                        instructions=SETS[index], cpu_bound="yes"))
    rows.append(Row("`MixWithGains`, 8 sources of 16-bit samples panned, 4,096 samples",
                    "BM_MixWithGainsS16/sources:8/bytes:4096", SDL_CHAIN_S16 + " at full volume",
                    "BM_SdlMixChainS16/sources:8/bytes:4096", 0.125, "8x faster", **mixed))
    return rows


def conversion_rows():
    peer = "`SDL_BuildAudioCVT` + `SDL_ConvertAudio`" + DIFFERENT_ALGORITHMS
    return [
        Row("`ConvertWave`, 1 s 16-bit stereo 44,100 Hz to 8-bit mono 11,025 Hz", "Convert/cd_to_small",
            peer, "SdlConvert/cd_to_small", 1.0, "at least as fast", cpu_bound="yes"),
        Row("`ConvertWave`, 1 s 8-bit mono 11,025 Hz to 8-bit stereo 44,100 Hz", "Convert/small_to_wide",
            peer, "SdlConvert/small_to_wide", 1.0, "at least as fast", cpu_bound="yes"),
        Row("`SonomergeOpenWave`, 1 s 16-bit stereo 44,100 Hz file", "BM_SonomergeOpenWave",
            "`SDL_LoadWAV` + `SDL_ConvertAudio`" + DIFFERENT_ALGORITHMS, "BM_SdlLoadWavAndConvert", 1.0,
            "at least as fast", cpu_bound="yes"),
    ]


def offline_render_rows():
    what = "`Mixer::render`, 60 s of 8 looping plays, 44,100 Hz stereo 8-bit"
    ours = "BM_OfflineRender_Sonomerge/real_time"
    return [
        Row(what, ours, "SDL_mixer 2.6 (no offline path): SDL's disk driver, no delay, into `/dev/null`",
            "BM_OfflineRender_SdlMixerDiskDriver/real_time", 1.0, "at least as fast", instructions=MIXER_SET,
            cpu_bound="yes"),
        Row(what, ours, "budget: a hundredth of the time it sounds (600 ms)", 600e6, 1.0, "within budget",
            instructions=MIXER_SET),
    ]


def drawing_rows():
    peer = "copy of a 240 x 320 32-bit image into a shown window, painted and flushed"
    return [
        Row("text roll tick (`Timer1Timer`), painted and flushed", "BM_RollTick", peer, "BM_ImageCopy", 8.0,
            "within 8x",
            cause="each tick scrolls the whole view through the toolkit's `BitmapCanvas::bitBlt`; one tick in "
                  "27 also draws a line of text.", cpu_bound="yes"),
        Row("wipe step (`WipeTransition`), painted and flushed", "BM_WipeStep", peer, "BM_ImageCopy", 8.0,
            "within 8x",
            cause="four whole-area block copies go through the toolkit's `BitmapCanvas`, two of them with a "
                  "pattern brush, where the peer is one copy.", cpu_bound="yes"),
    ]


def process_rows():
    start_cause = ("the game's own start lays out three windows of labels, buttons and pictures in two IPA faces "
                   "through FreeType (the bare window opens no font file at all); SDL2 and PulseAudio's client, "
                   "with the thirty libraries they bring, are opened and the mixer built only after the first "
                   "paint, so that the game loads the bare window's 48 shared libraries before it and no more.")
    return [
        Row("start-up to first paint of the title screen", "StartUpToFirstPaint/game", "bare Qt window",
            "StartUpToFirstPaint/bare_window", 2.0, "at most 2x", spread="iqr", cause=start_cause),
        Row("start-up to first paint of the title screen, sound on a PulseAudio server",
            "StartUpOnSoundServer/game", "bare Qt window", "StartUpOnSoundServer/bare_window", 2.0,
            "at most 2x", spread="iqr",
            cause=start_cause + " The sound server is first asked after the first paint."),
        Row("CPU time over 10 s idle on the title screen", "IdleWindow/game:cpu_ms", "bare Qt window",
            "IdleWindow/bare_window:cpu_ms", (1.0, 2.0), "no more than the peer + 2 ms", spread="iqr"),
        Row("CPU time over 10 s idle on the title screen, under Xvfb", "IdleOnDisplay/game:cpu_ms",
            "bare Qt window", "IdleOnDisplay/bare_window:cpu_ms", (1.0, 2.0), "no more than the peer + 2 ms",
            spread="iqr"),
        Row("resident memory on the title screen", "IdleWindow/game:rss_mib", "bare Qt window",
            "IdleWindow/bare_window:rss_mib", 2.0, "within 2x", spread="iqr"),
        Row("CPU time over 10 s idle on the title screen, with the sound server's",
            "IdleOnSoundServer/game:cpu_ms", "bare Qt window and the sound server",
            "IdleOnSoundServer/bare_window:cpu_ms", (2.0, 20.0), "within 2x + 20 ms", spread="iqr"),
    ]


def sound_server_rows():
    peer = "SDL2 program, 1,024 frames at 44.1 kHz, device kept open"
    rows = []
    for server, name in (("pulseaudio", "PulseAudio"), ("pipewire", "PipeWire")):
        peer_click = f"ClickLatency/sdl_44100_1024_{server}/iterations:1/manual_time"
        rows += [
            Row(f"click to sound on {name}, the first cue after idle (no stream at the server)",
                f"ClickLatency/game_after_idle_{server}/iterations:1/manual_time", peer, peer_click, 1.2,
                "within 1.2x",
                cause="the stream is set up at the server with the first block; the 23 ms buffer is the "
                      "peer's, so what is left is the server's stream set-up."),
            Row(f"click to sound on {name}, a cue on the open stream",
                f"ClickLatency/game_on_open_stream_{server}/iterations:1/manual_time", peer, peer_click, 1.2,
                "within 1.2x",
                cause="this cue follows the key that closes the credits box (the open stream needs a cue "
                      "before it that leaves the title screen up), and Qt closing the box and leaving its "
                      "event loop comes first; the after-idle row, through a click, is the faster one."),
            Row(f"`sonomerge-play` of a 59 ms cue on {name}, last sound heard to exit",
                f"ExitAfterHeard/sonomerge_play_{server}/iterations:1/manual_time", "budget", 300e6, 1.0,
                "within 0.3 s"),
            Row(f"dropouts in 60 plays of a cue on {name}, every core busy",
                f"Dropouts/sonomerge_play_{server}/iterations:1:dropouts", peer,
                f"Dropouts/sdl_44100_1024_{server}/iterations:1:dropouts", (1.0, 0.0), "no more than the peer"),
        ]
    return rows


def mixer_request_rows():
    def key(name):
        return f"MixerRequestToSound/{name}_pulseaudio/iterations:1/manual_time"
    return [
        Row("request to sound through a Mixer on PulseAudio, a play while the stream is open",
            key("defaults_open_stream"), "budget: SDL's device buffer and the server's, 23 ms each", 46e6, 1.0,
            "within 46 ms"),
    ]


# Each suite's rows, in the order of the table; a new suite adds its function here.
ROWS = (mixer_rows() + wide_rows() + conversion_rows() + offline_render_rows() + drawing_rows() + process_rows() +
        sound_server_rows())
ROWS += mixer_request_rows()


def resampling_rows():
    peer = ("`SDL_AudioStream`, S16 stereo, in SDL's libsamplerate mode (`SDL_HINT_AUDIO_RESAMPLING_MODE` "
            "`medium`): the loader's converter before libsoxr")
    return [
        Row(f"a Mixer's resampling (libsoxr, high quality), 1 s 16-bit stereo 48,000 Hz to 16-bit stereo "
            f"{rate:,} Hz", f"Resample/high/{rate}", peer, f"ResampleInSdl/sdl_stream_libsamplerate_medium/{rate}",
            0.25, "4x faster", cause="libsoxr's polyphase stages against a sinc filter evaluated in full for "
            "every frame written.")
        for rate in (44100, 11025)
    ]


CALLBACK_PEER = "SDL2 program mixing in its own callback, 1,024 frames at 44.1 kHz"
SDL_MIXER = "SDL_mixer 2.6, 1,024 frames at 44.1 kHz"
DEVICE_BUFFER_MS = 1024 / 44100 * 1e3
# What each build's Mixer does, by the label its results are named with.
MIXER_BUILDS = {"before": "the Mixer before: blocks refilled on the owning thread",
                "": "the Mixer now: mixing in the device's callback, changes over 5 ms ramps"}
RING_CAUSE = {
    "volume": "a change of volume is heard from the next block mixed, behind the written ones: four blocks "
              "of 1,024 frames (93 ms) at these settings; a play and a stop re-mix the written blocks and are "
              "heard as soon as the peer's.",
    "stall": "the blocks are refilled only when the owning thread handles their done messages: the written "
             "ones (93 ms) play out, and the rest of the stall is silence.",
    "dropouts": "a block is refilled only once the owning thread, which competes with a spinning thread on "
                "every core, has handled the done message of the last; a cue breaks when it comes too late.",
}

CALLBACK_CAUSE = {
    "dropouts": "the Mixer and the peer both mix in SDL's callback with buffers of 1,024 frames, and their breaks "
                "are alike: 5.3 ms (256 frames at 48 kHz) or twice that; one run's count of a few moves from run "
                "to run by as much as the difference (the runs are under Machine).",
}


def realtime_rows():
    """A Mixer beside SDL_mixer and the callback peer on the sound servers, and one buffer's mixing."""
    rows = []
    for label, build in MIXER_BUILDS.items():
        head = f"{label}/" if label else ""
        causes = RING_CAUSE if label == "before" else CALLBACK_CAUSE

        def key(scenario, engine, server, counter):
            return f"{head}{scenario}/{engine}/{server}/iterations:1:{counter}"

        for server, name in (("pulseaudio", "PulseAudio"), ("pipewire", "PipeWire")):
            for event, text in (("play", "a loop's play"), ("volume", "its volume lowered to a quarter"),
                                ("stop", "its stop")):
                for engine, peer in (("callback_peer", CALLBACK_PEER), ("sdl_mixer", SDL_MIXER)):
                    rows.append(Row(f"call to heard on {name}, {text}; {build}",
                                    key("Changes", "mixer", server, f"{event}_ms"), peer,
                                    key("Changes", engine, server, f"{event}_ms"), (1.0, DEVICE_BUFFER_MS),
                                    "within one device buffer of it", cause=causes.get(event)))
            rows.append(Row(f"longest gap in a loop on {name} while the owning thread is busy for 300 ms; {build}",
                            key("Stall", "mixer", server, "gap_ms"), SDL_MIXER,
                            key("Stall", "sdl_mixer", server, "gap_ms"), (1.0, 0.0), "none, as the peer",
                            cause=causes.get("stall")))
            rows.append(Row(f"dropouts in 60 plays of a cue on {name}, every core busy; {build}",
                            key("Dropouts", "mixer", server, "dropouts"), CALLBACK_PEER,
                            key("Dropouts", "callback_peer", server, "dropouts"), (1.0, 0.0),
                            "no more than the peer", cause=causes.get("dropouts")))
        # The device's own entry came with the callback path; the earlier build has render alone.
        entries = [("BM_MixerBuffer", "`Mixer::render`")] + ([] if label else [("BM_MixCallback", "`MixCallback`")])
        for benchmark, entry in entries:
            for case, plays in (("EightEndless", "8 endless plays"),
                                ("ThirtyTwoQueued", "32 plays, 4 queued on each channel, several ending in each "
                                                    "buffer")):
                rows.append(Row(f"one device buffer, 1,024 frames 16-bit stereo, by {entry}, {plays}; {build}",
                                f"{head}{benchmark}_{case}", "the buffer's play time at 44,100 Hz",
                                DEVICE_BUFFER_MS * 1e6, 0.01, "at most 1 % of it", instructions=MIXER_SET,
                                cpu_bound="yes"))
    return rows


# The rows of the real-time section, a table of their own.
REALTIME_ROWS = realtime_rows()

# The rows of the section on resampling, a table of their own after the notes.
RESAMPLING_ROWS = resampling_rows()

# The rows of the volume and pan section, a table of their own at the end.
VOICE_ROWS = voice_rows()

COUNTERS = {"cpu_ms": "ms", "rss_mib": "MiB", "dropouts": "", "play_ms": "ms", "volume_ms": "ms", "stop_ms": "ms",
            "gap_ms": "ms"}


def load(paths, before=()):
    """Benchmark name -> every repetition's entry; the suites' load averages; the mixer's set; the
    CPU of the suite that names it. The earlier build's benchmarks are named "before/NAME"."""
    runs, loads, mixer_set, context = defaultdict(list), [], None, {}
    for path, head in [(path, "") for path in paths] + [(path, "before/") for path in before]:
        with open(path) as file:
            data = json.load(file)
        if head:
            # Its set, for a table of an earlier build alone.
            mixer_set = mixer_set or data.get("context", {}).get("mix_instructions")
        else:
            loads.append((os.path.basename(path).removesuffix(".json"), data.get("context", {}).get("load_avg", [])))
            mixer_set = data.get("context", {}).get("mix_instructions", mixer_set)
            if "cpu_fields" in data.get("context", {}) or not context:
                context = data.get("context", {})
        for entry in data["benchmarks"]:
            if entry.get("run_type") == "aggregate":
                continue
            runs[head + entry.get("run_name", entry["name"])].append(entry)
    return runs, loads, mixer_set, cpu_of(context, mixer_set)


@dataclass
class Figure:
    median: float
    low: float
    high: float
    unit: str  # "ns" for times, else the counter's unit


def figure_of(runs, key, spread):
    """The median and spread of a benchmark's repetitions, or None when it was not measured."""
    name, field = key, ""
    for suffix in [f":{counter}" for counter in COUNTERS] + [":cpu"]:
        if key.endswith(suffix):
            name, field = key[:-len(suffix)], suffix[1:]
            break
    entries = [e for e in runs.get(name, []) if not e.get("error_occurred")]
    if not entries:
        return None
    if field in COUNTERS and len(entries) == 1 and f"{field}_min" in entries[0]:
        # One run that measured several times and kept its median and range.
        entry = entries[0]
        return Figure(entry[field], entry[f"{field}_min"], entry[f"{field}_max"], COUNTERS[field])
    if field in COUNTERS:
        values, unit = [e[field] for e in entries], COUNTERS[field]
    else:
        time = "cpu_time" if field == "cpu" else "real_time"
        values, unit = [e[time] * TO_NS[e["time_unit"]] for e in entries], "ns"
    values.sort()
    if spread == "iqr" and len(values) >= 4:
        q1, _, q3 = statistics.quantiles(values, n=4, method="inclusive")
        return Figure(statistics.median(values), q1, q3, unit)
    return Figure(statistics.median(values), values[0], values[-1], unit)


def format_value(value, unit):
    if unit == "":
        return f"{value:.0f}"
    if unit != "ns":
        return f"{value:.1f} {unit}"
    for name, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if value >= scale:
            return f"{value / scale:.3g} {name}"
    return f"{value:.3g} ns"


def format_figure(figure, spread):
    if figure.low == figure.high:
        return format_value(figure.median, figure.unit)
    label = "IQR " if spread == "iqr" else ""
    return (f"{format_value(figure.median, figure.unit)} ({label}{format_value(figure.low, figure.unit)}–"
            f"{format_value(figure.high, figure.unit)})")


def noise(runs):
    """How far the repetitions of the timed benchmarks spread around their medians."""
    spreads = []
    for name in runs:
        figure = figure_of(runs, name, "range")
        if figure and figure.median > 0 and len(runs[name]) > 1:
            spreads.append(((figure.high - figure.low) / figure.median, name))
    if not spreads:
        return ""
    spreads.sort()
    widest, name = spreads[-1]
    return (f"- Noise: the range of a benchmark's repetitions is {statistics.median(s for s, _ in spreads):.0%} of "
            f"its median in the median benchmark, {spreads[len(spreads) * 9 // 10][0]:.0%} at the 90th "
            f"percentile and {widest:.0%} at the widest (`{name}`)")


def instructions_of(row, mixer_set):
    if row.instructions == MIXER_SET:
        return f"{mixer_set or 'the mixer’s widest set'}, the mixer’s choice"
    return INSTRUCTIONS.get(row.instructions, row.instructions)


def table(runs, mixer_set=None, rows=ROWS, cpu=None):
    """The table of the rows, and the causes of those that miss their goal."""
    missed = []
    cpu = cpu or cpu_of({}, mixer_set)
    lines = ["| our code | ours | peer | peer's | ours / peer | goal | result | CPU, our instructions | "
             "ratio depends on the CPU |",
             "|---|---:|---|---:|---:|---|---|---|---|"]
    for row in rows:
        ours = figure_of(runs, row.ours, row.spread)
        if isinstance(row.peer, (int, float)):
            theirs = Figure(row.peer, row.peer, row.peer, "ns")
        else:
            theirs = figure_of(runs, row.peer, row.spread)
        ours_text = format_figure(ours, row.spread) if ours else "not measured"
        peer_text = format_figure(theirs, row.spread) if theirs else "not measured"
        factor, allowance = row.limit if isinstance(row.limit, tuple) else (row.limit, 0.0)
        if ours is None or theirs is None:
            ratio_text, result = "—", "not measured"
        elif theirs.median == 0 and ours.median <= allowance:
            ratio_text, result = "—", "met"
        elif theirs.median == 0:
            ratio_text, result = "∞", "missed: the peer uses none"
        else:
            ratio = ours.median / theirs.median
            if isinstance(row.peer, (int, float)):
                ratio_text = f"{ratio:.3%}"
            else:
                ratio_text = f"{ratio:.3g}" + (f" ({1 / ratio:.3g}x faster)" if 0 < ratio < 1 else "")
            bound = factor * theirs.median + allowance
            result = "met" if ours.median <= bound else f"missed by {ours.median / bound - 1:.1%}"
        if result.startswith("missed"):
            # A row of one build speaks of that build's loops.
            on = dataclasses.replace(cpu, mixer_set=row.instructions) if row.instructions in SETS else cpu
            cause = row.cause(on) if callable(row.cause) else row.cause
            missed.append(f"- {row.what} against {row.peer_text}: {cause or 'cause not yet known.'}")
            result += " (cause below)"
        goal_text = f"{row.goal} (≤ {factor:g}" + (f" x peer + {allowance:g})" if allowance else ")")
        lines.append(f"| {row.what} | {ours_text} | {row.peer_text} | {peer_text} | {ratio_text} | {goal_text} "
                     f"| {result} | {cpu.name}, {instructions_of(row, mixer_set)} | {row.cpu_bound} |")
    return "\n".join(lines), "\n".join(missed)


def machine(runs, loads, mixer_set, cpu):
    flags = ""
    with open("/proc/cpuinfo") as file:
        for line in file:
            if line.startswith("flags"):
                flags = line
                break
    sets = [name for flag, name in (("sse2", "SSE2"), ("avx2", "AVX2"), ("avx512bw", "AVX-512BW"), ("gfni", "GFNI"))
            if f" {flag}" in flags]
    os_name = platform.system()
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release") as file:
            fields = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
        os_name = fields.get("PRETTY_NAME", os_name).strip('"')
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[:1]
    load_text = "; ".join(f"{suite} {', '.join(f'{x:.2f}' for x in load)}" for suite, load in loads if load)
    return [f"- CPU: {cpu.name}, {os.cpu_count()} cores; L1 data cache {cpu.l1d_kib or '?'} KiB; {cpu.throughput()}; runs {', '.join(sets) or 'none of SSE2, AVX2, AVX-512BW'}; "
            f"the mixer took {mixer_set or 'an unknown set'}",
            f"- OS: {os_name}, kernel {platform.release()}",
            f"- Compiler: {compiler[0] if compiler else 'unknown'}; CMake preset `release`",
            f"- Load average (1, 5, 15 min) as each suite started: {load_text or 'unknown'}",
            f"- Run: {datetime.now(timezone.utc).strftime('%Y-%m-%d %H:%M UTC')}",
            noise(runs)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results", nargs="*")
    parser.add_argument("--markdown")
    parser.add_argument("--noise", default="", help="a sentence on how noisy the machine was")
    parser.add_argument("--before", nargs="+", default=[], help="an earlier build's results")
    parser.add_argument("--section", choices=["realtime"], help="print this section's table alone")
    args = parser.parse_args()
    runs, loads, mixer_set, cpu = load(args.results, args.before)
    if args.section == "realtime":
        realtime, realtime_missed = table(runs, mixer_set, REALTIME_ROWS, cpu)
        print(realtime)
        if realtime_missed:
            print("\nRows that miss their goal:\n" + realtime_missed)
        return 0
    text, missed = table(runs, mixer_set, ROWS, cpu)
    resampling, resampling_missed = table(runs, mixer_set, RESAMPLING_ROWS, cpu)
    voice, voice_missed = table(runs, mixer_set, VOICE_ROWS, cpu)
    realtime, realtime_missed = table(runs, mixer_set, REALTIME_ROWS, cpu)
    missed = "\n".join(part for part in (missed, resampling_missed, voice_missed, realtime_missed) if part)
    print(text)
    print("\n" + resampling)
    print("\n" + voice)
    print("\n" + realtime)
    if missed:
        print("\nRows that miss their goal:\n" + missed)
    if args.markdown:
        with open(args.markdown, "w") as file:
            file.write(MARKDOWN.format(table=text, resampling=resampling, voice=voice, realtime=realtime,
                                       missed=missed or "None.",
                                       machine="\n".join(machine(runs, loads, mixer_set, cpu) + [args.noise])))
    return 0


MARKDOWN = """# Benchmarks

The latest run of `./bench.sh`: each suite in `bench/` measures our code and its peer in the same
program and the same run. Each figure is the median of its repetitions, with the range of the
repetitions in brackets (for the whole-process rows, the interquartile range); "ours / peer" is the
ratio of the medians, below 1 when we are faster. The short suites repeat each benchmark ten times
in random order among the suite's benchmarks, so that a change of load touches ours and the
peer's alike; the whole-process suite starts the game and the bare window in turns, twenty times
each with SDL's dummy driver and twenty times each on the sound server, idles them side by side
five times headless and three times under Xvfb and, on the sound server, in turns three times
each. The sound-server and real-time suites run once.

{table}

## Rows that miss their goal

{missed}

## Machine

{machine}

## How the rows are measured

- Every buffer of the byte rows is aligned to 64 bytes and lies at its own distance from a page
  boundary, so that no source or target aliases another modulo 4,096 (a store that seems to the
  CPU to overlap a later load stalls it and would slow a peer unfairly).
- `MixSamples` mixes eight different noise sources and takes the widest instruction set the CPU
  runs (AVX-512BW+GFNI is the AVX-512BW loops with GFNI's affine byte transform for the eight-source
  clamp); the rows of each build mix through the one named. The single-source row is compared with
  `memcpy` on the same buffers. The machine's limit reads the eight sources and writes the block
  with the widest loads and stores the CPU has (64 bytes with AVX-512, 32 with AVX2), joined by
  bitwise ORs (three-way ones on AVX-512), written by hand so that nothing but the loads and
  stores binds it. The bandwidth floor does the same through the compiler's vectoriser, as code
  of ours would. The SDL chains fill the block with silence and apply
  `SDL_MixAudioFormat(SDL_MIX_MAXVOLUME)` once per source, as SDL_mixer builds a block, in U8 as
  ours and in S16 (the same count of samples, twice the bytes). The plain rule sums each source
  over all bytes into `int`s, then clamps, written so that the compiler vectorises each pass, and
  is built for the same instruction set as the mixer it is set against: the widest the CPU runs
  in the rows by source count, the named one in the rows of each build.
- `MixNextBlock` runs a session with 4,096-byte blocks and eight endless plays of different
  lengths, so that blocks are cut where the waves start over (about five stretches a block). The
  first rows mix without writing on the offline device. Their peers read what a block reads,
  4,096 bytes of each of the same eight waves, walking through them block by block, into a block
  of the same kind: one uncut `MixSamples` call, and the machine's limit (8 x 4,096 bytes read,
  4,096 written, as the mixer moves). The written row
  runs on SDL's disk driver writing to `/dev/null` without delay: each block goes through the
  device queue, is played out by the callback on SDL's audio thread straight from the block (no
  copy is made when it is written), comes back as a block-done message to the Qt event loop and
  is refilled; the figure is the program thread's CPU time per block, as the audio thread's pace
  is the disk driver's.
- Conversion and loading start from a fresh heap copy of the samples on both sides; the loading
  rows read the same file from a temporary folder. Ours and SDL do not compute the same samples:
  ours averages boxes of samples when it lowers the rate and steps linearly from one sample to the
  next when it raises it; SDL runs its own resampler.
- The offline render makes an offline `Mixer` (44,100 Hz stereo), loads eight noise waves of a
  third of a second to a second from memory, plays each looping on its own channel, all placed
  together, and renders 60 s in pieces of 4,096 frames: the whole job, the Mixer's making
  included. SDL_mixer has no offline output, so its row plays the same waves, looping, on a device
  opened in the same format with 4,096-frame buffers on SDL's disk driver without delay, writing
  to `/dev/null`, timed from the plays to the post-mix callback that has seen 60 s of output;
  its device stays open between repetitions.
- The roll tick is measured over whole lines (drawing, feeding rows, the empty ticks); the wipe
  step over the sixteen steps of a dissolve; each step is followed by one turn of the event loop,
  in which the views paint and the window is flushed. The peer copies a 240 x 320 RGB32 image in
  source mode into the image that a shown window of that size paints, and lets it paint and flush
  the same way.
- The whole-process rows start the game (a copy in a temporary folder, with its `dat/` and `cg/`)
  and `bare_window` headless (`QT_QPA_PLATFORM=offscreen`, `SDL_AUDIODRIVER=dummy`). A start is
  timed on the steady clock alone, from just before the fork to the arrival of the first
  "Flushing" line of Qt's own `qt.widgets.painting` log, switched on through `QT_LOGGING_RULES`.
  The starts on the sound server are the same with the sound on the private PulseAudio server
  below. The idle runs, without that log, wait 3 s, then read each process's own CPU clock (every
  thread, living or ended) over 10 s and `VmRSS` from `/proc/PID/status`; under Xvfb the two
  programs run on an X server of the suite's own (`QT_QPA_PLATFORM=xcb`).
- The sound-server rows run private sound servers as the tests do: PulseAudio with 16-bit stereo
  48 kHz null sinks, and PipeWire 0.3.65 with WirePlumber and its PulseAudio layer under a session
  bus of its own, with float32 stereo 48 kHz null sinks (Debian 12's desktop); "Headphones" is
  the default. The default sink's monitor is read in 16-bit stereo by `parec` and followed while
  it grows, from before anything is done. Click to sound: under Xvfb, the time runs from starting
  `xdotool click` (which sleeps 100 ms before it exits, so the monitor is read meanwhile) to the
  first frame at the monitor of at least one 8-bit step, the median of ten starts. "After idle"
  clicks the title screen's start button while the game has no stream at the server; "open
  stream" presses Return in the credits box, whose closing cues the click again while the
  stream the first cue opened is still up. The peers, `sdl_click_peer`, open the default device
  once in 16-bit stereo, at 44.1 kHz with 1,024 frames and at 48 kHz with 512, and queue "1.wav" on
  every click. The game's device buffer lasts about 23 ms at any rate (256 frames at 11,025 Hz),
  as long as the 44.1 kHz peer's: the shortest that a busy machine still plays as unbroken as that
  peer, and a click heard as soon. The idle row on the server is the headless idle run with the
  sound on that server, one program at a time, adding the server's CPU time (its own CPU clock
  too). Exit after heard: `sonomerge-play` of "pi.wav", from the last sounding frame at the monitor
  to the program's end, the median of ten. Dropouts: with one spinning thread per core, "2.wav" is
  played 60 times by `sonomerge-play`, by the peers (once each, `--once`) and by `pacat
  --latency-msec=23` from the bytes `sonomerge-render` makes of it; a play whose sounding stretch
  holds a longer silence than the sound's own (with 5 ms to spare) counts as a dropout.
- Every row names the CPU it ran on (its model and, where `bench/cpu_facts.py` knows it, its
  family) and the instruction set our side ran. The causes of the missed rows are worded from
  that CPU: its L1 data cache (from Google Benchmark's context), the vector operations each
  kernel's loop spends on a vector of output (counted in `mixer/src`) and, for the families the
  file knows, the vector loads and operations they issue a cycle as their vendors give them.
- "Ratio depends on the CPU: yes" marks the rows whose ratio moves from one CPU to another even at the same clock: the
  mixer's rows against the limit and the floor (vector width, the ports the arithmetic queues
  for, and whether the 36 KiB of a 4 KiB mix fits the L1 cache: it does on a 48 KiB L1, not on a
  32 KiB one, where the limit itself waits on the L2 cache); the rows between builds and against
  the plain rule (the vector width of each); the SDL chains, conversions and drawing rows, whose
  peers pick their own vector code at run time (SDL's mixers and converters, Qt's raster engine),
  so that the drawing rows have read 3.9x on an AMD EPYC and 5.6 to 7x on an Intel Xeon (Ice
  Lake). "Little" marks rows where both sides run the same code, or where the loader, the file
  system, the fonts and the sound server set the time more than the CPU does.
- Google Benchmark's "Library was built as DEBUG" warning refers to the Debian package of the
  benchmark library itself; the code measured is built with the `release` preset (`-O3`).

## Request to sound through a Mixer

- A `sonomerge::Mixer` in the benchmark's own process plays on the private PulseAudio server
  (16-bit stereo 48 kHz null sinks; SDL's audio keeps to the first server it meets, so every
  Mixer row uses one). A cue loud from its first byte is played on channel 1; the time runs from
  just before the `play` call to the first frame of at least one 8-bit step at the default
  sink's monitor, read while it grows; the median of ten plays. An endless play of silence on
  channel 0 has kept the stream busy for 500 ms; the device is open from the Mixer's start.
- The Mixer's defaults: a device buffer of 23 ms (256 frames at 11,025 Hz), mixed in SDL's
  callback; a play is heard from the next callback.

## Resampling a Mixer's waves

{resampling}

- Both sides resample the same second of 16-bit stereo noise at 48,000 Hz into 16-bit stereo at
  44,100 or 11,025 Hz. Ours is the loader's conversion from a fresh heap copy: decoded to floats,
  filtered by libsoxr's `SOXR_HQ` in pieces of 4,096 frames, quantised; the peer puts the bytes
  into an `SDL_AudioStream` of SDL 2.26, flushes it and takes the result, with SDL's audio
  started on its dummy driver in the libsamplerate mode, where SDL runs libsamplerate's
  `SRC_SINC_MEDIUM_QUALITY`, the loader's converter until libsoxr replaced it.
- The suite also runs libsoxr's very high and medium recipes and SDL's own resampler (the
  stream's default mode), and reports for every row how far down the sound folded back from
  above the output's Nyquist frequency comes out (`alias_db`): a sweep across that band (from
  half the output rate to 24 kHz) against a sweep within it (20 Hz to 0.4 times the output
  rate), both at half scale and faded in and out over 10 ms, in 16-bit output. The sweep starts
  at Nyquist itself, so its fade-in splashes into the top of the band: the measure favours
  converters whose band ends early. To 44,100 and 11,025 Hz: libsoxr high −85 and −70 dB;
  libsamplerate's sinc medium, whose band ends at 0.9 of Nyquist, −91 and −77 dB; SDL's own
  resampler −2.8 and −0.5 dB, as it does not low-pass when it lowers the rate; the classic
  entries' whole-factor rule 0 dB (48,000 Hz taken over as 44,100) and −10.9 dB. Sines measured
  one by one, below, tell the band and the stopband apart.

## Choosing the resampler

- `bench_resampling` runs both libraries on the same floats, in pieces of 4,096 frames as the
  loader streams them: libsoxr's high (the loader's), very high and medium recipes, and
  libsamplerate's sinc medium (the loader's before) and best. The time is for one second of
  stereo noise at the first rate into the second. The counters come from mono sines at half
  scale, a quarter of a second each, fitted over their middle three fifths: `band_db`, the
  largest deviation from 0 dB of 30 sines up to 0.9 of the lower Nyquist frequency; `edge_db`,
  the gain at 0.95 of it; `leftover_db`, the loudest residue beside a sine within the band
  (images, aliases and noise, under the sine); `stopband_db`, when the rate is lowered, the
  loudest output of 31 sines from 1.01 of the output's Nyquist frequency to 0.98 of the input's.
- Measured 2027-01-05 on the AMD EPYC, pinned to one core (`taskset`), five repetitions in random
  order, medians, with other builds running (load average 7 to 9), 48,000 to 44,100 Hz: libsoxr
  high 0.52 ms, band 0.007 dB, −2.8 dB at 0.95, stopband −133 dB, leftover −130 dB; very high
  0.70 ms, 0.002 dB, −3.0, −154, −149 dB; medium 0.52 ms, 0.21 dB, −3.0, −111, −109 dB;
  libsamplerate sinc medium 5.25 ms, 2.1 dB, −19.9, −118, −121 dB; sinc best 17.8 ms, 0.000 dB,
  −0.3, −150, −141 dB. The other pairs (44,100 to 48,000, 48,000 to 11,025 and 11,025 to
  48,000 Hz) rank the same way. libsoxr's high is ten times faster than the sinc medium, flatter
  and deeper: the loader uses it.
- The suite's `LoaderResampling` rows time the loader itself, 8-bit mono into 8-bit mono at
  48 kHz, at rates from 1,000 to 768,000 Hz and for 2 and 32 s, with the time per second of
  output (`per_output_second`). Over 32 s, interleaved with a build of the loader on
  libsamplerate on the same core, three rounds: 5.3–6.4 ms from 1,000 Hz (188–204 ms before),
  7.5–8.9 ms from 11,025 Hz (196–205 ms), 13–15 ms from 44,100 Hz (188–196 ms), 8.4–9.9 ms from
  96,000 Hz (348–400 ms), 14–16 ms from 192,000 Hz (683–751 ms), 60–62 ms from 768,000 Hz
  (2.7–3.0 s). The time per output second is the same over 2 s and 32 s: linear in the output
  when the rate is raised, in the input when it is lowered, at every ratio.

## Volume and pan

{voice}

- `MixWithGains` mixes the same eight noise sources on the same buffers as `MixSamples`, each at
  a gain of its own: "at a volume", both sides alike (0.5, 0.73, 0.3, just below 1, 0.125, 0.85,
  0.63, 0.024); "panned", the sides apart (one side at unity, the other between silence and
  0.81), as the block mixer hands them over for a play with a pan. The gains do not change the
  work, only the bytes; the rows set each against `MixSamples` of as many sources at unity (a
  `memcpy` for one) and, for eight, against the bandwidth floor above.
- `MixNextBlock` with gains runs the session of the unity `MixNextBlock` rows, eight endless
  plays cut where they start over, with the plays' gains set as above: every stretch goes to the
  gain mixer.
- The rows of each build mix through the one named, against the unity mixer built for the
  same. The gain mixer has SSE2, AVX2 and AVX-512BW builds; a CPU with GFNI runs the AVX-512BW
  one, as GFNI adds nothing to its loops.
- The 16-bit row mixes eight sources of 16-bit noise, 4,096 samples each (8 KiB), panned, beside
  SDL's chain of `SDL_MixAudioFormat` over the same samples at full volume.

## Real time

{realtime}

- `bench/realtime.sh` runs these rows alone, in about four minutes; `bench/before/` holds the
  figures of the build that the rows marked "before" were measured on (the script's
  `--keep-as-before`), and every later run sets its own beside them.
- Three programs make the same calls at the same pace (`bench/scripted_player.h`), each with its
  device opened in 16-bit stereo at 44,100 Hz with buffers of 1,024 frames (23.2 ms): a
  `sonomerge::Mixer` with its defaults in that format (`mixer_scripted_player`: a device buffer of
  23 ms, 1,024 frames, and before the callback path four blocks of 4,096 bytes mixed ahead; its
  play on channel 0 through `Mixer::play`, `Play::setVolume`, `Play::stop`, the owning thread
  calling `pump()` every millisecond between the calls), SDL_mixer 2.6 (`Mix_OpenAudioDevice`, `Mix_PlayChannel`,
  `Mix_Volume`, `Mix_HaltChannel`) and the peer, a plain SDL2 program that mixes its sounds in
  its own audio callback and changes them under the device's lock. Each plays a constant level at
  half scale, so that every change is a change of level alone: a play rises from silence to it,
  the volume change lowers it to a quarter, the stop ends it. Each program prints the
  `CLOCK_MONOTONIC` time of every call as it makes it.
- The sounds play on private servers, as the sound-server rows above: PulseAudio with 16-bit
  stereo 48 kHz null sinks, and PipeWire 0.3.65 with WirePlumber and its PulseAudio layer under
  a session bus of its own (`dbus-run-session`, its own `XDG_RUNTIME_DIR`), with float32 stereo
  48 kHz null sinks; started by the suite, each program run against it through its environment,
  stopped by process id (PipeWire by its session's process group), an interrupt included.
- Heard: `parec` records the default sink's monitor in 16-bit stereo (10 ms fragments) into a
  file that the suite looks at every millisecond, noting on `CLOCK_MONOTONIC` how many frames have
  arrived. A frame's time is the earliest look that held it less the frames after it at 48 kHz,
  the least such bound over the 200 ms of looks that follow (`bench/heard_timeline.h`): a late
  look moves nothing. A change is heard at the first frame of a run of 32 frames (0.67 ms) that
  has moved a tenth of the way from the level before the call (the median of the 20 ms before it)
  to the new one: with the Mixer's ramps, about 0.5 ms into the 5 ms over which a change moves by
  default. The figure is from the call to that frame: it holds the engine's buffers, the
  server's and its path to the monitor, the last the same for every engine.
- Call to heard: after one round that is not counted, so that every engine's stream is running,
  ten rounds of a play, a volume change 300 ms later and a stop 300 ms after that, 300 ms apart;
  the median of the ten with their range. The goal allows one device buffer (23.2 ms) more than
  the peer's median.
- Owner stall: a loop sounds for 400 ms, then the owning thread spins for 300 ms without a call,
  sounds 300 ms more and is stopped; the figure is the longest stretch below half the loop's level
  from the stall's start to the stop, the longest of three stalls (range: the shortest to it).
- Dropouts: with one spinning thread per core in the suite, a 200 ms cue is played 60 times, each
  80 ms after the last one's end; a cue whose stretch from its first to its last frame above
  half its level holds more than 5 ms below it, or that is not heard, counts.
- One device buffer: `bench_device_buffer` makes 1,024 frames of 16-bit stereo at 44,100 Hz per
  repetition of its loop from an offline `Mixer`: eight endless plays of noise a third of a
  second long and more; or eight channels of four queued plays each of 600 frames and more, each
  completion queueing its play again, so that one or two end and the next start inside every
  buffer on every channel (the counter `ended_per_buffer`). By `Mixer::render`: the mixing, the
  plays retired and their completions called; before the callback path, the offline device's
  block of 1,024 frames mixed by `MixNextBlock` and its done message handled. By `MixCallback`,
  the device's own entry into the session, called as a device's thread calls it: the owner's
  handling of the notices between two buffers (where the completions queue the plays again) is
  not timed. Ten repetitions in random order.
"""

if __name__ == "__main__":
    sys.exit(main())
