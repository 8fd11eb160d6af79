#!/usr/bin/env python3
"""Joins the figures of several benchmark runs into one table: min/median/max of each."""
import statistics
import sys

rows = {}
order = []
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        for line in f:
            what, ours, base, target, unit = line.rstrip("\n").split("\t")
            if what not in rows:
                rows[what] = {"ours": [], "base": [], "target": float(target), "unit": unit}
                order.append(what)
            rows[what]["ours"].append(float(ours))
            rows[what]["base"].append(float(base))


def spread(values, fmt):
    return "/".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))


print("| figure | ours (min/median/max) | baseline (median) | ratio (min/median/max) | target | |")
print("|---|---|---|---|---|---|")
for what in order:
    r = rows[what]
    unit = r["unit"]
    ours = spread(r["ours"], "{:.2f}") + " " + unit
    if statistics.median(r["base"]) > 0:
        ratios = [o / b for o, b in zip(r["ours"], r["base"])]
        base = "{:.2f} {}".format(statistics.median(r["base"]), unit)
        ratio = spread(ratios, "{:.2f}x")
        target = "≤ {:g}x".format(r["target"])
        ok = statistics.median(ratios) <= r["target"]
    else:
        base, ratio = "-", "-"
        target = "≤ {:g} {}".format(r["target"], unit)
        ok = statistics.median(r["ours"]) <= r["target"]
    print("| {} | {} | {} | {} | {} | {} |".format(what, ours, base, ratio, target, "ok" if ok else "over"))
