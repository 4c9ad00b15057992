"""What the CUPS and mail stubs share: their configuration, named by
ZEL_STUB_CONFIG (a JSON file the test writes), and their call log."""

import json
import os
import re


def config():
    with open(os.environ["ZEL_STUB_CONFIG"], encoding="utf-8") as f:
        return json.load(f)


def log(entry):
    with open(config()["log"], "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


def store_values(path, key):
    """The string values of one key of a registry store file (the registry
    editor's export syntax), read without the tool that wrote it."""
    values = {}
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        return values
    inside = False
    for line in text.splitlines():
        if line.startswith("["):
            inside = line.strip().lower() == "[" + key.lower() + "]"
            continue
        if not inside:
            continue
        m = re.match(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', line.strip())
        if m:
            unescape = lambda s: re.sub(r"\\(.)", r"\1", s)
            values[unescape(m.group(1))] = unescape(m.group(2))
    return values


WRITER_KEY = "HKEY_LOCAL_MACHINE\\Software\\Kestrane\\ZELWriter\\3"
