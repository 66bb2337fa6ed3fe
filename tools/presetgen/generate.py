#!/usr/bin/env python3
"""Writes the built-in preset list from its authoring table.

    python3 tools/presetgen/generate.py            # rewrites resources/presets/builtin.xml

presets.tsv has one row per preset, in list order, and one column per option code in the
order the options are written; a blank cell leaves the option out of that preset, so the
effect's default applies. Booleans are "yes"/"no", colours "RGB(r/g/b)". The values are
checked against the ranges the server clamps to, so a typo fails here rather than being
silently clamped at run time. Run it by hand and commit both files.
"""

import csv
import pathlib
import re
import sys
from xml.sax.saxutils import escape

HERE = pathlib.Path(__file__).resolve().parent
TABLE = HERE / "presets.tsv"
OUTPUT = HERE.parent.parent / "resources" / "presets" / "builtin.xml"

BOOLEANS = {"kAOI", "kATI", "kACi"}
COLOURS = {"kACv"}
RANGES = {
    "kAOS": (1, 100), "kAOA": (0, 100), "kAOp": (0, 100), "kAOL": (0, 100),
    "kAOR": (2, 25), "kAOd": (0, 100), "kATS": (1, 100), "kATA": (0, 100),
    "kATL": (0, 100), "kATR": (2, 25), "kATd": (0, 100), "kABr": (-100, 100),
    "kACn": (-100, 100), "kASt": (-100, 100), "kACz": (1, 100), "kAWS": (-180, 180),
    "kABS": (-180, 180), "kASH": (-180, 180), "kANA": (0, 100), "kANS": (0, 100),
    "kANG": (-90, 90), "kADR": (0, 100), "kADW": (5, 100), "kADS": (0, 9999),
}
COLOUR = re.compile(r"RGB\((\d{1,3})/(\d{1,3})/(\d{1,3})\)")


def check(name, code, value):
    if code in BOOLEANS:
        ok = value in ("yes", "no")
    elif code in COLOURS:
        match = COLOUR.fullmatch(value)
        ok = bool(match) and all(int(part) <= 255 for part in match.groups())
    elif code in RANGES:
        lo, hi = RANGES[code]
        ok = re.fullmatch(r"-?\d+", value) is not None and lo <= int(value) <= hi
    else:
        sys.exit(f"{TABLE.name}: unknown option code {code}")
    if not ok:
        sys.exit(f"{TABLE.name}: {name}: bad value {value!r} for {code}")


def main():
    with TABLE.open(newline="", encoding="utf-8") as table:
        rows = list(csv.reader(table, delimiter="\t", quoting=csv.QUOTE_NONE))
    header, presets = rows[0], rows[1:]
    if header[0] != "name":
        sys.exit(f"{TABLE.name}: the first column must be 'name'")
    codes = header[1:]

    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<!DOCTYPE preset_list>",
        '<preset_list version="1.0" useStyle="Vyro">',
    ]
    for row in presets:
        if len(row) != len(header):
            sys.exit(f"{TABLE.name}: row {row[0]!r} has {len(row)} cells, not {len(header)}")
        name = row[0]
        # Double-quoted, so the apostrophe of "Kesto Vampire's Kiss" needs no escape.
        lines.append(f'    <preset name="{escape(name, {chr(34): "&quot;"})}">')
        lines.append('        <vyro_option id="1">')
        for code, value in zip(codes, row[1:]):
            if value == "":
                continue
            check(name, code, value)
            lines.append(f'            <option id="{code}" value="{value}"/>')
        lines.append("        </vyro_option>")
        lines.append("    </preset>")
    lines.append("</preset_list>")

    OUTPUT.write_text("\n".join(lines) + "\n", encoding="utf-8")
    print(f"{OUTPUT}: {len(presets)} presets, {OUTPUT.stat().st_size} bytes")


if __name__ == "__main__":
    main()
