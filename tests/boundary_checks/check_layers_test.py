#!/usr/bin/env python3
"""Plants one boundary fault per case in a small tree and runs the layer check on it."""
import importlib.util
import os
import sys
import tempfile
import unittest

loader_spec = importlib.util.spec_from_file_location("check_layers", sys.argv.pop(1))
check_layers = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(check_layers)

FEATURE_CMAKE = {
    "core/components/features/reset_password/CMakeLists.txt":
        "add_library(movra_feature_reset_password STATIC x.cpp)\n",
    "core/components/features/lab_orders/CMakeLists.txt":
        "add_library(movra_feature_lab_orders STATIC x.cpp)\n",
    "core/components/features/lab_orders/lab_order_changes.h": "",
    "core/components/features/reset_password/reset_password_helpers.h": "",
    "core/design/text/movra_text.h": "",
    "core/components/combo_box/combo.h": "",
    "pelvora/app/pelvora.h": "",
}

# (file that includes, its include line, the fault the check must name or None)
CASES = [
    ("core/design/button.cpp", '#include "core/design/text/movra_text.h"', None),
    ("core/design/button.cpp", "#include <QString>", None),
    ("core/components/features/reset_password/x.cpp", '#include "reset_password_helpers.h"', None),
    ("core/design/button.cpp", '#include "pelvora/app/pelvora.h"', "design system may not include application"),
    ("core/design/button.cpp", "#include <pelvora/app/pelvora.h>", "design system may not include application"),
    ("core/components/features/reset_password/x.cpp", '#include "core/components/combo_box/combo.h"', None),
    ("core/components/combo_box/combo.cpp", '#include "core/components/features/lab_orders/lab_order_changes.h"',
     "components may not include features"),
    ("core/components/features/reset_password/x.cpp", '#include "../lab_orders/lab_order_changes.h"',
     "by its path from the root"),
    ("core/components/features/reset_password/x.cpp", '#include "../lab_orders/lab_order_changes.h"',
     "feature reset_password includes feature lab_orders"),
    ("core/components/features/reset_password/x.cpp",
     '#include "core/components/features/lab_orders/lab_order_changes.h"',
     "feature reset_password includes feature lab_orders"),
    ("core/components/features/reset_password/x.cpp",
     "#include <core/components/features/lab_orders/lab_order_changes.h>",
     "feature reset_password includes feature lab_orders"),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class LayerCheck(unittest.TestCase):
    def test_each_planted_fault_is_named(self):
        for path, line, fault in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                for name, text in FEATURE_CMAKE.items():
                    write(root, name, text)
                write(root, path, line + "\n")
                printed = "\n".join(check_layers.check(root, {}))
                if fault is None:
                    self.assertEqual(printed, "")
                else:
                    self.assertIn(fault, printed)
                    self.assertIn(f"{path}:1:", printed)


if __name__ == "__main__":
    unittest.main()
