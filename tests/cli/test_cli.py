#!/usr/bin/env python3
"""The client binary's launch options: bad options exit 2, headless frames write a non-blank PNG, the first
frame loads no HTTP library, and a corrupt preference file is set aside while the client still starts."""
import os
import subprocess
import sys
import tempfile

from checks import check, finish
import zlib
import struct

CLIENT = os.path.abspath(sys.argv[1])


def run(args, **kw):
    return subprocess.run([CLIENT] + args, capture_output=True, text=True, timeout=120, **kw)


def png_is_not_blank(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return False
    pos, idat, w, h = 8, b'', 0, 0
    while pos < len(data):
        ln = struct.unpack('>I', data[pos:pos + 4])[0]
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + ln]
        if tag == b'IHDR':
            w, h = struct.unpack('>II', body[:8])
        elif tag == b'IDAT':
            idat += body
        pos += 12 + ln
    raw = zlib.decompress(idat)
    return len(set(raw[1:w * 4:4])) > 1 or len(set(raw)) > 8


for bad in (["--bogus"], ["--frames"], ["--frames", "zero"], ["--set", "novalue"], ["--connect", "host"]):
    r = run(bad)
    check("bad option " + " ".join(bad) + " exits 2", r.returncode == 2, f"rc={r.returncode}")
    check("bad option " + " ".join(bad) + " says why", len(r.stderr.strip()) > 0)

r = run(["--help"])
check("--help lists the options", r.returncode == 0 and "--screenshot" in r.stdout and "--set" in r.stdout)

with tempfile.TemporaryDirectory() as d:
    shot = os.path.join(d, "catalogue.png")
    r = run(["--headless", "--frames", "30", "--catalogue", "--screenshot", shot, "--data-dir", d])
    check("catalogue run exits 0", r.returncode == 0, r.stderr[-2000:])
    check("catalogue screenshot not blank", os.path.exists(shot) and png_is_not_blank(shot))

with tempfile.TemporaryDirectory() as d:
    shot = os.path.join(d, "out.png")
    r = run(["--headless", "--frames", "120", "--screenshot", shot, "--data-dir", d])
    check("headless run exits 0", r.returncode == 0, r.stderr[-2000:])
    check("screenshot written", os.path.exists(shot))
    check("screenshot not blank", os.path.exists(shot) and png_is_not_blank(shot))

with tempfile.TemporaryDirectory() as d:
    shot = os.path.join(d, "gallery.png")
    r = run(["--headless", "--gallery", "--frames", "10", "--screenshot", shot, "--data-dir", d])
    check("gallery run exits 0", r.returncode == 0, r.stderr[-2000:])
    check("gallery screenshot not blank", os.path.exists(shot) and png_is_not_blank(shot))
    check("gallery ready", "gallery ready" in r.stdout + r.stderr, (r.stdout + r.stderr)[-1000:])


def loaded_libraries(frames, d):
    """The shared libraries the dynamic loader mapped during a headless run of so many frames."""
    env = dict(os.environ, LD_DEBUG="files")
    r = run(["--headless", "--frames", str(frames), "--data-dir", d], env=env)
    return r, {line.split("file=", 1)[1].split()[0] for line in r.stderr.splitlines() if "generating link map" in line}


with tempfile.TemporaryDirectory() as d:
    # The HTTP library (and the two dozen it brings) waits for the first request, which follows the first frame.
    r, first = loaded_libraries(1, d)
    check("a one-frame run exits 0", r.returncode == 0, r.stderr[-2000:])
    check("the first frame loads no HTTP library", not any("libcurl" in n for n in first), " ".join(sorted(first)))
    # Each of these waits for its first use: OpenSSL (a digest, a signature, a cipher, a certificate check),
    # libmcrypt (a cipher), NLopt (a ragdoll limb fitted), the formula evaluator with muParser and OpenMP's
    # runtime (a server classifier).
    for lib in ("libcrypto", "libssl", "libmcrypt", "libnlopt", "libhearthgrid_formula", "libmuparser", "libgomp"):
        check("the first frame does not load " + lib, not any(lib in n for n in first), " ".join(sorted(first)))
    r, later = loaded_libraries(30, d)
    check("the account request loads the HTTP library", any("libcurl" in n for n in later), " ".join(sorted(later)))

with tempfile.TemporaryDirectory() as d:
    with open(os.path.join(d, "prefs.json"), "w") as f:
        f.write("{ this is not json")
    log = os.path.join(d, "client.log")
    r = run(["--headless", "--frames", "5", "--data-dir", d, "--log", log])
    check("client starts with a corrupt store", r.returncode == 0, r.stderr[-2000:])
    aside = [n for n in os.listdir(d) if n.startswith("prefs.json.corrupt-")]
    check("corrupt store set aside", len(aside) == 1, str(os.listdir(d)))
    text = open(log).read() if os.path.exists(log) else ""
    check("corrupt store logged", "corrupt" in text, text[-1000:])

with tempfile.TemporaryDirectory() as d:
    with open(os.path.join(d, "a file"), "w") as f:
        f.write("x")
    missing = os.path.join(d, "a file", "client.log")  # under a file: no folder can be made there
    r = run(["--headless", "--frames", "5", "--data-dir", d, "--log", missing])
    check("a log file that cannot be opened fails the run", r.returncode == 1, f"rc={r.returncode}")
    check("a log file that cannot be opened is reported", "cannot open the log file " + missing in r.stderr,
          r.stderr[-1000:])

with tempfile.TemporaryDirectory() as d:
    env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    env["TMPDIR"] = d
    r = run(["--headless", "--frames", "5"], env=env, cwd=d)
    check("without HOME and XDG_DATA_HOME the client stops", r.returncode == 1, f"rc={r.returncode}")
    check("without HOME it says what to set", "neither HOME nor XDG_DATA_HOME is set" in r.stderr, r.stderr[-1000:])
    check("without HOME nothing lands in the shared temporary folder", os.listdir(d) == [], str(os.listdir(d)))
    r = run(["--headless", "--frames", "5", "--data-dir", os.path.join(d, "data")], env=env, cwd=d)
    check("without HOME a --data-dir still runs", r.returncode == 0, r.stderr[-1000:])

finish()
