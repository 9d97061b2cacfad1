#!/usr/bin/env python3
"""Fails on an include that points from a layer to one above it.

The layers, bottom to top; a file may include its own layer and the ones below it. Paths are
matched by their longest prefix, so the failure texts of `kivo_localization/src/error_texts/`
sit above the wire although the rest of `kivo_localization/` sits below it.
"""
import os
import re
import sys

LAYERS = [
    ("common", ["core/common/", "kivo_localization/"]),
    ("wire", ["tulm_api/"]),
    ("failure texts", ["kivo_localization/src/error_texts/"]),
    ("configuration", ["core/config/"]),
    ("state holders", ["core/bloc/"]),
    ("repositories", ["core/repositories/"]),
    ("design system", ["core/design/"]),
    ("sign-in", ["core/authentication/"]),
    ("components", ["core/components/"]),
    ("host interface", ["host/app_abi/"]),
    ("application", ["pelvora/"]),
    ("host", ["host/"]),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    best = None
    for index, (_, prefixes) in enumerate(LAYERS):
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > best[1]):
                best = (index, len(prefix))
    return None if best is None else best[0]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = []
    for top in ["tulm_api", "core", "kivo_localization", "pelvora", "host"]:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                own = layer_of(path)
                if own is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(match.group(1))
                        if target is not None and target > own:
                            faults.append(f"{path}:{number}: {LAYERS[own][0]} includes {LAYERS[target][0]}: {line.strip()}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) point to a layer above their own", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
