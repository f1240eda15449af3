"""The CPU a benchmark run measured, and what bounds the mixer's kernels on it.

The benchmark table's causes are worded from these facts, so that a row's cause speaks of the
machine that ran it: its model and family, its L1 data cache, the instruction set the mixer
took, how many vector operations each kernel spends on a vector of output and, where the
family is known, how many vector loads and vector operations it issues a cycle.
"""

from dataclasses import dataclass
from typing import Optional

# Vector operations per vector of output, counted in the kernels' loops (mixer/src), by the
# set the loop is built for. Loads and stores are not counted: they go to the load and store
# units, not to the vector pipes.
UNITY_EIGHT = {"AVX2": 23, "AVX-512BW": 22, "AVX-512BW+GFNI": 20}
# Each source's bytes widened to two vectors of words, multiplied and added: six operations,
# and three a vector for the sums' shifts and the pack.
GAIN_PER_SOURCE, GAIN_PER_VECTOR = 6, 3
# The unity mixer on two to six sources, in pairs: two interleavings, two pair sums and two
# adds for each pair, and the pack.
UNITY_PER_PAIR, UNITY_PAIRS_PER_VECTOR = 6, 1
WIDTH = {"SSE2": 16, "AVX2": 32, "AVX-512BW": 64, "AVX-512BW+GFNI": 64}


@dataclass(frozen=True)
class Family:
    name: str
    # For vectors of 64 bytes and of 32 or fewer: vector loads and vector integer operations a
    # cycle.
    loads: tuple
    pipes: tuple

    def at(self, width: int):
        return (self.loads[0], self.pipes[0]) if width >= 64 else (self.loads[1], self.pipes[1])


# The vendors' published figures for the families the table has run on.
FAMILIES = {
    ("AuthenticAMD", 25, "zen3"): Family("AMD Zen 3", (0, 2), (0, 4)),
    # Zen 4 runs a 512-bit operation, and a 512-bit load, as two 256-bit halves.
    ("AuthenticAMD", 25, "zen4"): Family("AMD Zen 4", (1, 2), (2, 4)),
    ("AuthenticAMD", 26, ""): Family("AMD Zen 5", (2, 2), (4, 4)),
    # Ice Lake server: two 512-bit vector pipes (ports 0+1 fused, and 5), three for 256 bits.
    ("GenuineIntel", 6, "icelake"): Family("Intel Ice Lake", (2, 2), (2, 3)),
}


@dataclass(frozen=True)
class Cpu:
    model: str
    vendor: str
    family_number: int
    model_number: int
    l1d_kib: Optional[int]
    mixer_set: Optional[str]

    @property
    def family(self) -> Optional[Family]:
        if self.vendor == "AuthenticAMD" and self.family_number == 25:
            generation = "zen4" if 0x10 <= self.model_number <= 0x1F or 0x60 <= self.model_number <= 0xAF else "zen3"
            return FAMILIES.get((self.vendor, 25, generation))
        if self.vendor == "GenuineIntel" and self.family_number == 6 and self.model_number in (0x6A, 0x6C):
            return FAMILIES[(self.vendor, 6, "icelake")]
        return FAMILIES.get((self.vendor, self.family_number, ""))

    @property
    def name(self) -> str:
        family = self.family
        return f"{self.model} ({family.name})" if family else self.model

    @property
    def width(self) -> int:
        return WIDTH.get(self.mixer_set or "", 16)

    def cycles_for(self, operations: float, loads: float) -> Optional[float]:
        """The cycles a vector of output takes at least, by the pipes or by the loads."""
        family = self.family
        if not family:
            return None
        load_rate, pipe_rate = family.at(self.width)
        if not load_rate or not pipe_rate:
            return None
        return max(operations / pipe_rate, loads / load_rate)

    def throughput(self) -> str:
        family = self.family
        if not family:
            return (f"the {self.model}'s family ({self.vendor} family {self.family_number}, model "
                    f"{self.model_number}) is not among the known ones, so its loads and pipes a cycle are not stated")
        loads, pipes = family.at(self.width)
        return (f"the {family.name} issues {loads} vector loads and {pipes} vector operations of "
                f"{self.width} bytes a cycle")


def cpu_of(context: dict, mixer_set: Optional[str]) -> Cpu:
    """The CPU from a run's context (the kernel suite records /proc/cpuinfo's fields), else this one's."""
    fields = {}
    recorded = context.get("cpu_fields")
    if recorded:
        fields = dict(part.split("=", 1) for part in recorded.split(";") if "=" in part)
    else:
        try:
            with open("/proc/cpuinfo") as file:
                for line in file:
                    if not line.strip():
                        break
                    key, _, value = line.partition(":")
                    fields[key.strip()] = value.strip()
        except OSError:
            pass
    l1d = None
    for cache in context.get("caches", []):
        if cache.get("type") == "Data" and cache.get("level") == 1:
            l1d = int(cache["size"]) // 1024
    return Cpu(model=fields.get("model name", "unknown CPU"), vendor=fields.get("vendor_id", ""),
               family_number=int(fields.get("cpu family", "0") or 0), model_number=int(fields.get("model", "0") or 0),
               l1d_kib=l1d, mixer_set=mixer_set)


def unity_operations(cpu: Cpu, count: int) -> Optional[int]:
    if count >= 7:
        return UNITY_EIGHT.get(cpu.mixer_set or "")
    if cpu.mixer_set == "SSE2" or not cpu.mixer_set:
        return None
    return (count + 1) // 2 * UNITY_PER_PAIR + UNITY_PAIRS_PER_VECTOR


def gain_operations(count: int) -> int:
    return count * GAIN_PER_SOURCE + GAIN_PER_VECTOR


def touched_kib(size: int, sources: int = 8) -> float:
    return (sources + 1) * size / 1024
