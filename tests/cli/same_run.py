#!/usr/bin/env python3
"""Whether merged parts equal one run: same_run.py ONE.jsonl MERGED.json [PART.jsonl ...]

ONE.jsonl is a run on one machine, MERGED.json the summary `kravona-cli merge
--json` gave for the parts. The summaries must agree in everything but the
keys of time and place; with the parts given, their game lines (each once,
whichever attempt played it) must be those of the one run, timings aside."""
import json
import sys

# Which machine, how fast, when: nothing else may differ.
TIMING = {"type", "seconds", "threads", "cpuSeconds", "placementsPerSecond", "startTime", "endTime", "parts",
          "firstStartToLastEndSeconds"}


def untimed(x):
    if isinstance(x, dict):
        return {k: untimed(v) for k, v in x.items() if k not in TIMING}
    if isinstance(x, list):
        return [untimed(v) for v in x]
    return x


def games(*files):
    lines = [json.loads(l) for f in files for l in open(f, encoding="utf-8") if '"type":"game"' in l]
    return sorted((untimed(g) for g in lines), key=lambda g: (g["contestant"], g["seed"]))


one_file, merged_file, parts = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(one_file, encoding="utf-8") as f:
    one = untimed(json.loads(f.read().splitlines()[-1]))
with open(merged_file, encoding="utf-8") as f:
    merged = untimed(json.load(f))
if parts:
    a, b = games(one_file), games(*parts)
    if a != b:
        sys.exit(f"game lines differ: {len(b)} in the parts, {len(a)} in one run")
if merged != one:
    sys.exit("summaries differ:\n" + json.dumps(merged) + "\n" + json.dumps(one))
if not merged["complete"]:
    sys.exit("the merged run is not complete")
