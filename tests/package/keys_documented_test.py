#!/usr/bin/env python3
"""Every key of the settings file is described where users of a package read about it.

The keys are those of src/settings/SettingsKeys.h; the user guide's key table must name each, and
the manual page (as a ".BI key=" item) and the Windows readme (as an indented "key=" line) must
describe each key of that table, so that a key added to the program is not missing from the text
shipped in the .deb, the zip and the installer.

Usage: keys_documented_test.py SOURCE_DIR
Exit status: 0 passed, 1 failed.
"""

import os
import re
import sys

# Names in the key table's header that are no keys: a section, and values that readers pass or the
# Status page shows.
NOT_KEYS = {"kConfigSection": "the program's section", "kNotYetKnown": "a default value",
            "kNeverTried": "a shown value", "kNothingConfirmed": "a shown value",
            "kVerifyOn": "a value", "kLogName": "a file name", "kOn": "a value"}


def read(source, path):
    with open(os.path.join(source, path), encoding="utf-8") as f:
        return f.read()


def program_keys(header):
    constants = re.findall(r'inline constexpr std::string_view (k\w+) = "([^"]*)";', header)
    return sorted(value for name, value in constants if name not in NOT_KEYS)


def guide_keys(guide):
    table = guide.split("## The settings file's keys", 1)[1].split("\n## ", 1)[0]
    return sorted(re.findall(r"^\| `([a-z0-9]+)` \|", table, re.MULTILINE))


def main():
    source = sys.argv[1]
    keys = program_keys(read(source, "src/settings/SettingsKeys.h"))
    table = guide_keys(read(source, "docs/user-guide.md"))
    manual = read(source, "data/quorvik.1")
    readme = read(source, "data/windows/README.txt.in")
    faults = []
    if len(keys) < 10 or not table:
        faults.append("found the keys %s and the table %s: the test no longer reads its sources" % (keys, table))
    faults += ["%s is not in the user guide's key table" % key for key in keys if key not in table]
    for key in table:
        if not re.search(r"^\.BI %s=" % re.escape(key), manual, re.MULTILINE):
            faults.append("the manual page has no .BI %s= item" % key)
        if not re.search(r"^ +%s=" % re.escape(key), readme, re.MULTILINE):
            faults.append("the Windows readme has no %s= line" % key)
    if faults:
        print("FAIL: " + "; ".join(faults))
        return 1
    print("PASS: %d keys in the guide, the manual page and the Windows readme" % len(table))
    return 0


if __name__ == "__main__":
    sys.exit(main())
