"""Shared helpers for the ZIP interoperability tests: the tool under test,
deterministic sample files and small process wrappers."""

import os
import random
import shutil
import subprocess
import tempfile

ZEL_BIN = os.environ.get("ZEL_BIN") or os.path.join(os.environ.get("ZEL_BUILD_DIR", "build"), "bin")
TOOL = os.path.join(ZEL_BIN, "zel-ziptool")


def run(args, **kwargs):
    """Runs a command; answers (returncode, stdout bytes, stderr text)."""
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def tool(*args):
    return run([TOOL, *args])


def sample_bytes(size, seed, compressible=True):
    rng = random.Random(seed)
    if not compressible:
        return rng.randbytes(size)
    words = [rng.randbytes(rng.randint(3, 12)).hex().encode() for _ in range(200)]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words) + b" "
    return bytes(out[:size])


class WorkDir:
    """A temporary directory removed when the test ends."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="zeltest-zip-")

    def file(self, name, data=None):
        path = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        return path

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)
