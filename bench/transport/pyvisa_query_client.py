#!/usr/bin/python3
"""The peer: the same "read?" round trip through pyvisa with the pyvisa-py backend.

Usage: pyvisa_query_client.py PORT SECONDS
Prints: queries=N seconds=S queries_per_s=R client_cpu_us_per_query=C
"""
import resource
import sys
import time

import pyvisa


def cpu():
    u = resource.getrusage(resource.RUSAGE_SELF)
    return u.ru_utime + u.ru_stime


def main(port, seconds):
    rm = pyvisa.ResourceManager("@py")
    meter = rm.open_resource(f"TCPIP0::127.0.0.1::{port}::SOCKET",
                             read_termination="\n", write_termination="\n", timeout=2000)
    for _ in range(1000):
        meter.query("read?")
    queries = 0
    cpu0, t0 = cpu(), time.perf_counter()
    t = t0
    while t - t0 < seconds:
        for _ in range(200):
            meter.query("read?")
        queries += 200
        t = time.perf_counter()
    used = cpu() - cpu0
    print(f"queries={queries} seconds={t - t0:.3f} queries_per_s={queries / (t - t0):.0f} "
          f"client_cpu_us_per_query={used / queries * 1e6:.3f}")
    meter.close()
    rm.close()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(int(sys.argv[1]), float(sys.argv[2]))
