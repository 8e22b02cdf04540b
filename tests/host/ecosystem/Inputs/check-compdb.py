"""Checks a compilation database of a make build of a project.

    check-compdb.py DATABASE SRCDIR BUILDDIR ARG...

Each C source under SRCDIR must have exactly one entry, and no other entry
may be there: its file the source, its directory BUILDDIR, its output the
object that the makefile makes of it there, and its arguments the ARGs, where
"{src}" stands for the source as the makefile names it and "{obj}" for the
object's name relative to BUILDDIR. Prints one line of counts and one line
for each fault; exits 1 if there is any.
"""
import json
import os
import sys


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    database, srcdir, builddir, *pattern = sys.argv[1:]
    sources = sorted(os.path.join(d, n) for d, _, names in os.walk(srcdir) for n in names
                     if n.endswith('.c'))
    entries = {}
    bad = []
    for e in json.load(open(database)):
        if e['file'] in entries:
            bad.append(f'twice: {e["file"]}')
        entries[e['file']] = e
    for src in sources:
        e = entries.pop(src, None)
        if e is None:
            bad.append(f'missing: {src}')
            continue
        obj = os.path.splitext(os.path.relpath(src, srcdir))[0] + '.o'
        want = [a.replace('{src}', src).replace('{obj}', obj) for a in pattern]
        if e['directory'] != builddir:
            bad.append(f'directory of {src}: {e["directory"]}')
        if e.get('output') != os.path.join(builddir, obj):
            bad.append(f'output of {src}: {e.get("output")}')
        if e.get('arguments') != want:
            bad.append(f'arguments of {src}: {e.get("arguments")}')
    bad += [f'not a source of the project: {f}' for f in entries]
    print(f'{len(sources)} sources, {len(bad)} faults')
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


main()
