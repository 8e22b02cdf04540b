"""Compares xlat386 with clang's own back end over a table of cases.

For each case, each source and each level asked for, clang compiles the
source twice with the case's options: once to IR with its passes off (the
capsule, to which the case's code-generation words are appended), once to an
object. xlat386 installs the capsule with its own options; its object must
be clang's, byte for byte, and so must the files the case names (written
beside the object by both, as x.gcno or x.su). Both compiles name their
output x.o, so that what clang derives from the output's name (coverage
files) is the same.

A case is a line "clang's options | the capsule's words | xlat386's options |
other files"; a line that starts with "*" asks also that at each level some
source's object differ from the one clang makes without the case's options,
so that the sources show what the options do. "#" starts a comment.

    parity.py --clang C --xlat X --llvm-as A --cases F [--level -O2]... source...
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys

from words import words_text


def cases(path):
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            effect = line.startswith('*')
            columns = [c.split() for c in line.lstrip('*').split('|')]
            columns += [[]] * (4 - len(columns))
            yield number, effect, columns[0], columns[1], columns[2], columns[3]


def run(args, text=None):
    if subprocess.run(args, input=text, text=True, stdout=subprocess.DEVNULL).returncode != 0:
        sys.exit('failed: ' + ' '.join(args))


def compare(a, level, number, opts, words, xopts, files, source):
    """Whether xlat386 writes what clang writes; and whether the options
    changed clang's object."""
    clang = [a.clang] + level + opts
    run(clang + ['-Xclang', '-disable-llvm-passes', '-emit-llvm', '-S', source, '-o', 'x.o'])
    with open('x.o') as ir:
        text = ir.read() + words_text(words)
    run([a.llvm_as, '-o', 'capsule.t'], text)
    run(clang + ['-c', source, '-o', 'x.o'])
    for f in files:
        shutil.move(f, 'clang-' + f)
    run([a.xlat, '-c'] + level + xopts + ['capsule.t', 'xlat.o'])
    what = 'line %d (%s) on %s' % (number, ' '.join(level + opts), os.path.basename(source))
    wrong = []
    if not filecmp.cmp('x.o', 'xlat.o', shallow=False):
        wrong.append('the object differs from clang\'s')
    wrong += ['%s differs from clang\'s' % f for f in files if not filecmp.cmp(f, 'clang-' + f, shallow=False)]
    for w in wrong:
        print('%s: %s' % (what, w))
    run([a.clang] + level + ['-c', source, '-o', 'plain.o'])
    return not wrong, not filecmp.cmp('x.o', 'plain.o', shallow=False)


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--clang', required=True)
    p.add_argument('--xlat', required=True)
    p.add_argument('--llvm-as', required=True)
    p.add_argument('--cases', required=True)
    p.add_argument('--level', action='append', default=[])
    p.add_argument('sources', nargs='+')
    a = p.parse_args()
    levels = [[level] for level in a.level] or [[]]
    ok = True
    for number, effect, opts, words, xopts, files in cases(a.cases):
        for level in levels:
            changed = False
            for source in a.sources:
                same, differs = compare(a, level, number, opts, words, xopts, files, source)
                ok = ok and same
                changed = changed or differs
            if effect and not changed:
                print('line %d (%s): the options change nothing in these sources' % (number, ' '.join(level + opts)))
                ok = False
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
