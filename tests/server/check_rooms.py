#!/usr/bin/env python3
"""Every room of the server includes only its own headers and those of the
rooms beneath it, so the data path stays one-way: http -> api -> search ->
catalog, media beside api, text beneath them all. The compiler already
refuses a header of a room a library does not link; this also catches a link
added upwards, or a cycle between two rooms."""
import os
import re
import sys

BELOW = {
    "text": set(),
    "catalog": {"text"},
    "search": {"catalog", "text"},
    "api": {"search", "catalog", "text"},
    "media": {"catalog", "text"},
    "http": set(),
}
# Headers of the project's libraries outside the server (services, sqlite).
OUTSIDE = {"data.h", "codepage.h", "Request.h", "Sqlite.h"}

def main(root):
    owner = {}
    for room in BELOW:
        for name in os.listdir(os.path.join(root, room)):
            if name.endswith(".h"):
                owner[name] = room
    for name in os.listdir(root):
        if name.endswith(".h"):
            owner[name] = "top"
    faults = []
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for room, allowed in BELOW.items():
        folder = os.path.join(root, room)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                for header in include.findall(f.read()):
                    where = owner.get(header)
                    if where == room or where in allowed or (where is None and header in OUTSIDE):
                        continue
                    faults.append(f"{room}/{name} includes {header} ({where or 'unknown'})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
