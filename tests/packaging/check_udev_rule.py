#!/usr/bin/python3
"""Syntax check of a udev rules file (for systems whose udevadm has no
"verify"): every rule is a comma-separated list of KEY[{attr}] OP "value"
with a known key, an operator the key allows and a closed quote; the usbtmc
rule must give the seat user access and fall back to the plugdev group."""
import re
import sys

MATCH_KEYS = {"ACTION", "DEVPATH", "KERNEL", "KERNELS", "NAME", "SYMLINK", "SUBSYSTEM", "SUBSYSTEMS",
              "DRIVER", "DRIVERS", "ATTR", "ATTRS", "SYSCTL", "ENV", "CONST", "TAG", "TAGS", "TEST",
              "PROGRAM", "RESULT"}
ASSIGN_KEYS = {"NAME", "SYMLINK", "OWNER", "GROUP", "MODE", "SECLABEL", "ATTR", "SYSCTL", "ENV", "TAG",
               "RUN", "LABEL", "GOTO", "IMPORT", "OPTIONS"}
TOKEN = re.compile(r'\s*([A-Z_]+)(\{[^}]*\})?\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$)')


def check(path):
    errors = []
    rules = 0
    text = open(path, encoding="utf-8").read()
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        rules += 1
        pos = 0
        while pos < len(line):
            m = TOKEN.match(line, pos)
            if not m:
                errors.append(f"{path}:{number}: cannot parse from column {pos + 1}: {line[pos:]!r}")
                break
            key, _, op, _, _ = m.groups()
            if op in ("==", "!="):
                if key not in MATCH_KEYS:
                    errors.append(f"{path}:{number}: {key} cannot be matched")
            elif key not in ASSIGN_KEYS:
                errors.append(f"{path}:{number}: {key} cannot be assigned")
            pos = m.end()
    if rules == 0:
        errors.append(f"{path}: no rules")
    if 'TAG+="uaccess"' not in text:
        errors.append(f"{path}: no rule gives the seat user access (TAG+=\"uaccess\")")
    if 'GROUP="plugdev"' not in text:
        errors.append(f"{path}: no plugdev fallback")
    return errors


if __name__ == "__main__":
    problems = [e for p in sys.argv[1:] for e in check(p)]
    for e in problems:
        print(e)
    sys.exit(1 if problems else 0)
