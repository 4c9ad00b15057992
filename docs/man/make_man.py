#!/usr/bin/env python3
"""Writes a tool's manual page from its own --help texts.

    make_man.py --tool PATH --name NAME --head HEAD --tail TAIL --out FILE [--gzip]

HEAD and TAIL are hand-written roff (name, synopsis, description; exit
status, examples, files). Between them goes what the tool says of itself:
its --help, and for every subcommand it lists (under "subcommands:",
"actions:" or "commands:"), that subcommand's --help, recursively. The
page therefore names every subcommand and option the built tool has.
"""

import argparse
import gzip
import re
import subprocess
import sys

LISTING = re.compile(r"^(subcommands|actions|commands):\s*$")
ENTRY = re.compile(r"^  ([a-z][a-z0-9-]*)\s{2,}\S")
OPTION = re.compile(r"^\s{1,8}(-\S.*)$")


def help_text(tool, words):
    run = subprocess.run([tool, *words, "--help"], capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        sys.exit(f"make_man: '{' '.join([tool, *words])} --help' exited {run.returncode}")
    return run.stdout


def children(text):
    names, listing = [], False
    for line in text.splitlines():
        if LISTING.match(line):
            listing = True
        elif not line.strip():
            listing = False
        elif listing:
            m = ENTRY.match(line)
            if m:
                names.append(m.group(1))
    return names


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def description_column(lines):
    """Where the descriptions of a help text's option lines start: the
    column most of them resume at after a gap of two or more spaces."""
    counts = {}
    for line in lines:
        m = OPTION.match(line)
        gap = re.search(r"\S(\s{2,})\S", line) if m else None
        if gap:
            counts[gap.end(1)] = counts.get(gap.end(1), 0) + 1
    return max(counts, key=counts.get) if counts else None


def split_option(line, column):
    """'  --size WxH   the box' -> ('--size WxH', 'the box'), also where a
    long option leaves only one space before the description column."""
    body = line.strip()
    if column and len(line) > column and line[column - 1] == " " and line[column] != " ":
        return line[:column].strip(), line[column:].strip()
    m = re.match(r"^(\S+(?:,? \S+)*?)\s{2,}(.*)$", body)
    if m:
        return m.group(1), m.group(2)
    return body, ""


def roff(text):
    """One --help text as roff: usage in bold, options as tagged
    paragraphs, listings and other indented lines kept as they are."""
    out = []
    lines = text.rstrip("\n").splitlines()
    column = description_column(lines)
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            out.append(".PP")
            i += 1
            continue
        if line.startswith("usage:"):
            out += [".PP", ".B " + escape(line[len("usage:"):].strip())]
            i += 1
            continue
        m = OPTION.match(line)
        if m:
            flag, what = split_option(line, column)
            indent = len(line) - len(line.lstrip())
            i += 1
            while i < len(lines) and lines[i].strip() and not OPTION.match(lines[i]) \
                    and len(lines[i]) - len(lines[i].lstrip()) > indent:
                what += " " + lines[i].strip()
                i += 1
            out += [".TP", ".B " + escape(flag), escape(what.strip())]
            continue
        if line.startswith(" "):
            out.append(".nf")
            while i < len(lines) and lines[i].startswith(" ") and not OPTION.match(lines[i]):
                out.append(escape(lines[i]))
                i += 1
            out.append(".fi")
            continue
        out.append(escape(line))
        i += 1
    # Collapse paragraph marks that follow one another.
    tidy = []
    for item in out:
        if item == ".PP" and tidy and tidy[-1] in (".PP", ".TP"):
            continue
        tidy.append(item)
    return "\n".join(tidy) + "\n"


def commands(tool, name, words, text, level):
    page = []
    for child in children(text):
        path = [*words, child]
        child_text = help_text(tool, path)
        page.append(f'.SS "{escape(" ".join([name, *path]))}"\n')
        page.append(roff(child_text))
        page += commands(tool, name, path, child_text, level + 1)
    return page


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--name", required=True)
    ap.add_argument("--head", required=True)
    ap.add_argument("--tail", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--version", default="")
    ap.add_argument("--gzip", action="store_true")
    args = ap.parse_args()

    top = help_text(args.tool, [])
    with open(args.head, encoding="utf-8") as f:
        page = [f.read().replace("@VERSION@", args.version)]
    subs = children(top)
    page.append(".SH OPTIONS\n" if not subs else ".SH USAGE\n")
    page.append(roff(top))
    if subs:
        page.append(".SH COMMANDS\n")
        page += commands(args.tool, args.name, [], top, 0)
    with open(args.tail, encoding="utf-8") as f:
        page.append(f.read())
    data = "".join(page).encode("utf-8")
    if args.gzip:
        # No name and no time stamp in the header: the same page gives the
        # same bytes.
        with open(args.out, "wb") as f:
            with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
                z.write(data)
    else:
        with open(args.out, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
