#!/usr/bin/python3
"""The peer of "rvctl log": a plain pyvisa-py script that asks a meter for
readings one "read?" at a time and commits each into SQLite with Python's
defaults. Prints the readings per second of its loop.

Usage: pyvisa_log_peer.py RESOURCE COUNT DATABASE
"""
import sqlite3
import sys
import time

import pyvisa


def main():
    resource, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    rm = pyvisa.ResourceManager("@py")
    meter = rm.open_resource(resource, read_termination="\n", write_termination="\n")
    meter.timeout = 20000
    meter.write("sample:count 1")
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE IF NOT EXISTS read(read_value REAL, read_value_2ND REAL, read_time DATETIME)")
    db.commit()
    start = time.perf_counter()
    for _ in range(count):
        reply = meter.query("read?")
        taken = time.strftime("1899-12-30 %H:%M:%S")
        parts = reply.split(",")
        value = float(parts[0])
        second = float(parts[1]) if len(parts) > 1 else 9.9e21
        db.execute("INSERT INTO read VALUES (?, ?, ?)", (value, second, taken))
        db.commit()
    elapsed = time.perf_counter() - start
    stored = db.execute("SELECT count(read_value) FROM read").fetchone()[0]
    db.close()
    meter.close()
    rm.close()
    if stored != count:
        sys.exit(f"the peer stored {stored} readings, not {count}")
    print(f"{count / elapsed:.1f}")


if __name__ == "__main__":
    main()
