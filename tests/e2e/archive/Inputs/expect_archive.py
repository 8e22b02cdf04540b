"""Prints the archive that -prod should write for the capsules made by the
producer runs recorded in a stand-in log: each capsule holds the stand-in's
text for that run (its role and arguments), in 5000-byte chunks.

usage: expect_archive.py [--no-names] LOG [OPTION...]
"""
import os
import sys

CHUNK = 5000


def capsules(log):
    for line in open(log, encoding='utf-8').read().splitlines():
        argv0, _, rest = line.partition(' ')
        if os.path.basename(argv0) != 'nuvc':
            continue
        words = rest.split(' ')
        positional = [w for i, w in enumerate(words)
                      if not w.startswith('-') and (i == 0 or words[i - 1] != '-o')]
        yield positional[1], ('nuvc ' + rest + '\n').encode()


def name_of(path, names):
    base = os.path.basename(path)
    if names:
        return base
    dot = base.rfind('.')
    return '*' + (base[dot:] if dot >= 0 else '')


def main(args):
    names = True
    if args and args[0] == '--no-names':
        names = False
        args = args[1:]
    out = bytearray(b'!NUV\n')
    for path, data in capsules(args[0]):
        first = data[:CHUNK]
        out += b'+ %d %s\n' % (len(first), name_of(path, names).encode()) + first
        for at in range(CHUNK, len(data), CHUNK):
            piece = data[at:at + CHUNK]
            out += b'+ %d +\n' % len(piece) + piece
    out += b'-\n'
    for option in args[1:]:
        out += option.encode() + b'\n'
    sys.stdout.buffer.write(out)


main(sys.argv[1:])
