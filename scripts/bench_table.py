#!/usr/bin/env python3
"""Prints the benchmark table: each figure beside its floor, the ratio and the target."""
import json
import os
import sys

# (figure, honest floor, naive floor, target): the honest floor does what the
# operation minimally must, checks included; the naive one only the bare
# work. The target is on the honest ratio where there is one; None marks a
# pair shown only to tell apart where the time goes.
PAIRS = [
    ("BM_ApplyTrack2000", "BM_EnterFloor2000", "BM_SyscallFloor2000", 1.3),
    # The same Enters beside a floor that also appends each step's undo record.
    ("BM_ApplyTrack2000", "BM_EnterRecordedFloor2000", 1.3),
    ("BM_LoadSelectedTrack2000", "BM_SelectFloor2000", "BM_ReadFloor2000", 1.5),
    ("BM_DropPaths100k", "BM_DropListingFloor100k", "BM_DropFloor100k", 3.0),
    ("BM_AddFolder10k", "BM_ListFolderFloor10k", 1.5),
    ("BM_GuiDrop100k", "BM_GuiDropListingFloor100k", "BM_GuiDropFloor100k", 2.0),
    ("BM_ByteLengthMixed1MiB", "BM_IconvWholeMixed1MiB", 0.25),
    ("BM_ConvertToRiff64MiB", "BM_CopyBaseline64MiB", 1.1),
    ("BM_LoadTrackWithId3v2Picture200", "BM_ReadTagBytesFloor200", 3.0),
    ("BM_EnterAlsoWriteId3v2Track4MiB", "BM_CopyFileFloor4MiB", 1.3),
    ("STARTUP_paths0", "STARTUP_bare", 1.3),
    # Beside a bare window that loads the first window's faces and sizes and
    # has its menu bar: what is the program's own beyond those fonts.
    ("STARTUP_paths0", "STARTUP_bare_faces", None),
    ("STARTUP_paths10000", "STARTUP_bare", 2.5),
    ("STARTUP_full_history", "STARTUP_empty_history", 1.5),
    ("CLI_SetOneTitle", "CLI_Id3toolOneTitle", 1.0),
    ("CLI_SetTitle10k", "CLI_HonestFloor10k", "CLI_SyscallFloor10k", 1.1),
    # The same run beside a floor that also appends each file's undo record.
    ("CLI_SetTitle10k", "CLI_RecordedFloor10k", 1.1),
    ("CLI_Convert64MiB", "CLI_CopySync64MiB", 1.1),
    ("BM_UndoRecord2000", "BM_ApplyTrack2000", 0.1),
    ("BM_CliRecord10000", "BM_CliSetTitle10000", 0.1),
]


def load(folder):
    times = {}
    for name in ("core.json", "gui.json", "startup.json", "cli.json"):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        with open(path) as f:
            data = json.load(f)
        medians = set()
        for b in data.get("benchmarks", []):
            # Repeated runs give their median; a single run its own figure.
            median = b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median"
            if not median and b.get("run_type", "iteration") != "iteration":
                continue
            name = b.get("run_name", b["name"]).split("/")[0]
            if not median and name in medians:
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
            times[name] = b["real_time"] * scale
            if median:
                medians.add(name)
    return times


def main():
    times = load(sys.argv[1])
    rows = []
    for pair in PAIRS:
        fig, floor, target = pair[0], pair[1], pair[-1]
        naive = pair[2] if len(pair) == 4 else None
        if naive and fig in times and naive in times:
            naive_cells = (naive, f"{times[naive]:.3f}", f"{times[fig] / times[naive]:.2f}")
        else:
            naive_cells = (naive or "", "-" if naive else "", "-" if naive else "")
        bound = "" if target is None else f"<= {target}"
        if fig in times and floor in times:
            ratio = times[fig] / times[floor]
            verdict = "" if target is None else "ok" if ratio <= target else "MISSED"
            rows.append((fig, f"{times[fig]:.3f}", floor, f"{times[floor]:.3f}", f"{ratio:.2f}") + naive_cells
                        + (bound, verdict))
        else:
            rows.append((fig, "-", floor, "-", "-") + naive_cells + (bound, "not run"))
    for name, value in sorted(times.items()):
        if name in ("STARTUP_bare_text", "STARTUP_paths1000", "STARTUP_paths100000") or name.startswith("MEM_"):
            rows.append((name, f"{value:.3f}", "", "", "", "", "", "", "", ""))
    head = ("benchmark", "ms", "floor", "ms", "ratio", "naive floor", "ms", "ratio", "target", "")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
