#!/usr/bin/python3
"""An ordinary VISA client (pyvisa with the pyvisa-py backend) talks to rvsim.

Usage: pyvisa_peer.py PATH_TO_RVSIM
Starts rvsim on a free port, queries and writes through a
TCPIP0::127.0.0.1::PORT::SOCKET resource, then ends rvsim with SIGTERM and
checks that it exits with status 0. Any failed check ends with status 1.
"""
import re
import signal
import subprocess
import sys

try:
    import pyvisa
except ImportError as e:  # the test command installs python3-pyvisa and python3-pyvisa-py
    sys.exit(f"pyvisa is not importable by {sys.executable}: {e}")


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def main(rvsim_path):
    rvsim = subprocess.Popen([rvsim_path, "--model", "RV-7310", "--serial", "PY1", "--port", "0"],
                             stdout=subprocess.PIPE, text=True)
    try:
        line = rvsim.stdout.readline()
        m = re.fullmatch(r"rvsim: listening on 127\.0\.0\.1:(\d+)\n", line)
        check(m, f"rvsim printed {line!r}")
        resource = f"TCPIP0::127.0.0.1::{m.group(1)}::SOCKET"

        rm = pyvisa.ResourceManager("@py")
        meter = rm.open_resource(resource, read_termination="\n", write_termination="\n", timeout=2000)
        check(meter.query("*IDN?") == "RIVO,RV-7310,PY1,1.05", "identity")
        meter.write("CONF:RES")
        check(meter.query("func?") == '"RES"', "function after a write")
        for _ in range(3):
            value = float(meter.query("read?").split(",")[0])
            check(value == value, "a reading is a number")

        # A raw read in pieces: the reply arrives whole across reads.
        meter.write("*IDN?")
        raw = meter.read_bytes(5) + meter.read_bytes(17)
        check(raw == b"RIVO,RV-7310,PY1,1.05\n", f"pieces {raw!r}")

        # A query the meter does not answer times out in the set time.
        meter.timeout = 200
        meter.write("*CLS")
        try:
            meter.read()
            check(False, "a read with no reply pending must time out")
        except pyvisa.errors.VisaIOError as e:
            check(e.error_code == pyvisa.constants.StatusCode.error_timeout, f"time-out status {e.error_code}")
        meter.close()
        rm.close()

        rvsim.send_signal(signal.SIGTERM)
        check(rvsim.wait(timeout=5) == 0, "rvsim exit status after SIGTERM")
    finally:
        if rvsim.poll() is None:
            rvsim.kill()
            rvsim.wait()
    print("pyvisa talked to rvsim at", resource)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        main(sys.argv[1])
    except AssertionError as e:
        print("FAILED:", e, file=sys.stderr)
        sys.exit(1)
