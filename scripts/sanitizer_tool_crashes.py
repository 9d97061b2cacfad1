#!/usr/bin/env python3
"""Tells whether every test that failed in a ctest run under the sanitizers failed only because
LeakSanitizer's own tracer crashed at the exit of a test that had passed ("Tracer caught signal").
Such a run says nothing about the code under test.

Usage: sanitizer_tool_crashes.py CTEST_OUTPUT LAST_TESTS_FAILED
Exits 0 when every failed test is such a crash (the caller runs them once more), 1 otherwise.
"""
import re
import sys


def sections(lines):
    """The output ctest printed after each test's status line, by test number."""
    status = re.compile(r"^\s*\d+/\d+ Test\s+#(\d+):")
    start = re.compile(r"^\s*Start\s+\d+:")
    found = {}
    current = None
    for line in lines:
        match = status.match(line)
        if match:
            current = match.group(1)
            found.setdefault(current, [])
            continue
        if start.match(line):
            current = None
            continue
        if current is not None:
            found[current].append(line)
    return found


def tool_crash(text):
    return ("LeakSanitizer has encountered a fatal error" in text and "Tracer caught signal" in text
            and "[  PASSED  ]" in text and "[  FAILED  ]" not in text and "detected memory leaks" not in text)


def main():
    output, failed_list = sys.argv[1], sys.argv[2]
    with open(failed_list, encoding="utf-8", errors="replace") as handle:
        failed = [line.split(":", 1)[0].strip() for line in handle if line.strip()]
    with open(output, encoding="utf-8", errors="replace") as handle:
        by_test = sections(handle.read().split("\n"))
    crashes = [number for number in failed if tool_crash("\n".join(by_test.get(number, [])))]
    for number in failed:
        verdict = "the sanitizer's tracer crashed after it passed" if number in crashes else "a finding"
        print(f"sanitized test #{number}: {verdict}")
    return 0 if failed and len(crashes) == len(failed) else 1


if __name__ == "__main__":
    sys.exit(main())
