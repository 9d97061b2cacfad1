#!/usr/bin/env python3
"""Fails on an include that crosses a boundary the design does not allow.

The build already refuses an include of a library the target does not link: every target sees
only the headers of what it links (movra_headers in cmake/MovraTargets.cmake). What it cannot
tell is which links the design allows; that is what these two checks hold, each printing the
offending line:

1. Layers. Every layer names the layers it may include (its own is always allowed). Paths are
   matched by their longest prefix, so the failure texts of `core/failure_texts/`
   form a layer of their own above the wire although the rest of `kivo_localization/` is common
   code. A few files of a lower layer must know a higher one; they are listed in EXCEPTIONS, each
   with its reason, and nothing else of their layer may follow them.
2. Features. A feature (`core/components/features/<name>/`) may include another feature's header
   only when a target of its own folder links a target of that feature's folder in its CMake
   files. The build would also accept a link inherited through a third library; asking for the
   feature's own link keeps what a feature builds on readable in its CMake file.

Both checks read every include, `"..."` and `<...>` alike. A project header is included by its path
from the root: an include that climbs out of its folder (`"../other/x.h"`) is refused, since the
compiler finds it next to the source whatever the target links; one that names a file beside the
including one is checked as that file.
"""
import os
import re
import sys

LAYERS = {
    "common": ["core/common/", "kivo_localization/"],
    "wire": ["tulm_api/"],
    "failure texts": ["core/failure_texts/"],
    "configuration": ["core/config/"],
    "state holders": ["core/bloc/"],
    "repositories": ["core/repositories/"],
    "design system": ["core/design/"],
    "sign-in": ["core/authentication/"],
    "components": ["core/components/"],
    "features": ["core/components/features/"],
    "host interface": ["host/app_abi/"],
    "application": ["pelvora/"],
    "host": ["host/"],
}

# What each layer may include besides itself.
ALLOWED = {
    "common": set(),
    "wire": {"common"},
    "failure texts": {"common", "wire"},
    "configuration": {"common", "wire"},
    "state holders": {"common", "wire"},
    "repositories": {"common", "wire", "state holders"},
    "design system": {"common"},
    "sign-in": {"common", "wire", "configuration", "state holders", "design system"},
    "components": {"common", "wire", "failure texts", "configuration", "state holders", "repositories",
                   "design system", "sign-in"},
    # The pages and dialogs build on the shared components (the combo boxes, the change stream's
    # follower); a shared component never reaches up into a feature.
    "features": {"common", "wire", "failure texts", "configuration", "state holders", "repositories",
                 "design system", "sign-in", "components"},
    "host interface": set(),
    "application": {"common", "wire", "failure texts", "configuration", "state holders", "repositories",
                    "design system", "sign-in", "components", "features", "host interface"},
    "host": {"host interface"},
}

# (file, included header) → why this lower-layer file knows a higher layer.
EXCEPTIONS = {
    ("core/design/dialogs/movra_message_box.cpp", "tulm_api/failures/failure.h"):
        "the error box shows a failure's own title and description texts",
    ("core/design/dialogs/movra_message_box.cpp", "core/failure_texts/error_box_texts.h"):
        "the error box takes the texts of a failure from the failure texts",
    ("core/design/dialogs/movra_error_box_presenter.h", "core/bloc/error_message_box_presenter.h"):
        "the design system's error box is what state holders show their failures through",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
FEATURES = "core/components/features/"
ADD_LIBRARY = re.compile(r"add_library\(\s*([A-Za-z0-9_]+)")
TARGET_LINK = re.compile(r"target_link_libraries\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)


def layer_of(path):
    best = None
    for name, prefixes in LAYERS.items():
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > best[1]):
                best = (name, len(prefix))
    return None if best is None else best[0]


def feature_of(path):
    if not path.startswith(FEATURES):
        return None
    rest = path[len(FEATURES):]
    return rest.split("/", 1)[0] if "/" in rest else None


def cmake_texts(folder):
    texts = []
    for name in sorted(os.listdir(folder)):
        if name == "CMakeLists.txt" or name.endswith(".cmake"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                texts.append(re.sub(r"#[^\n]*", "", f.read()))
    return "\n".join(texts)


def feature_links(root):
    """feature folder → (targets it defines, targets those link directly)."""
    base = os.path.join(root, FEATURES)
    defined, linked = {}, {}
    for feature in sorted(os.listdir(base)):
        folder = os.path.join(base, feature)
        if not os.path.isdir(folder):
            continue
        text = cmake_texts(folder)
        defined[feature] = set(ADD_LIBRARY.findall(text))
        links = set()
        for target, args in TARGET_LINK.findall(text):
            if target in defined[feature]:
                links.update(re.findall(r"[A-Za-z0-9_:]+", args))
        linked[feature] = links
    return defined, linked


def sources(root):
    for top in ["tulm_api", "core", "kivo_localization", "pelvora", "host"]:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, path, header):
    """The include as a path from the root, and whether it climbs out of its folder."""
    if layer_of(header) is not None:
        return header, False
    beside = os.path.normpath(os.path.join(os.path.dirname(path), header))
    climbs = ".." in header.replace("\\", "/").split("/")
    if os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/"), climbs
    return header, climbs


def check(root, exceptions):
    """Every fault of the tree at root, as the lines to print."""
    defined, linked = feature_links(root)
    faults = []
    used_exceptions = set()
    for path in sources(root):
        own = layer_of(path)
        own_feature = feature_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header, climbs = resolve(root, path, match.group(1) or match.group(2))
                where = f"{path}:{number}: {line.strip()}"
                if climbs:
                    faults.append(f"{where}\n    include a project header by its path from the root")
                target = layer_of(header)
                if own is not None and target is not None and target != own and target not in ALLOWED[own]:
                    if (path, header) in exceptions:
                        used_exceptions.add((path, header))
                    else:
                        faults.append(f"{where}\n    {own} may not include {target}")
                other = feature_of(header)
                if own_feature and other and other != own_feature and other in defined:
                    if not (linked.get(own_feature, set()) & defined[other]):
                        faults.append(f"{where}\n    feature {own_feature} includes feature {other} without "
                                      f"linking {', '.join(sorted(defined[other])) or 'its library'}")
    for stale in sorted(set(exceptions) - used_exceptions):
        faults.append(f"{stale[0]}: the exception for {stale[1]} is no longer needed; remove it")
    return faults


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root, EXCEPTIONS)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) cross a boundary", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
