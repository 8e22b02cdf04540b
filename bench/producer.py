#!/usr/bin/env python3
"""What clang's driver logic costs in one run of the producer.

The producer reads the options it is given with clang's option table and
runs clang's driver in process, once a unit, to turn them into the
compiler's words. This counts, with valgrind's callgrind, the instructions
of one producer run and those spent in that logic (reading the words with
the option table, building the compilation) within the same run, for a
trivial unit and for every source of a real project compiled with its own
options, and prints the share: a ratio within one run, the same whatever
else the machine does.

    python3 bench/producer.py [--nuvc PATH] [--project DIR]
"""
import argparse
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK = 'CCMARK'
# The producer's functions that hold clang's driver logic. callgrind may
# list one function under several names of its file (and its inlined code
# under its headers): each counts once, at its largest.
DRIVER_LOGIC = ('clang_driver.cpp:nuvc::build_cc1(', 'clang_driver.cpp:nuvc::clang_arity(')


def compile_commands(project):
    """The project's compile commands, with the compiler left as MARK."""
    out = subprocess.run(['make', '-s', '-n', '-B', 'CC=' + MARK], cwd=project, capture_output=True, text=True,
                         check=True).stdout
    commands = [shlex.split(line) for line in out.splitlines() if line.startswith(MARK + ' ')]
    return [c for c in commands if '-c' in c]


def producer_words(command):
    """The words the producer takes of a compile command: its options, without -c, -o and the source."""
    words, skip = [], False
    for w in command[1:]:
        if skip:
            skip = False
        elif w == '-o':
            skip = True
        elif w != '-c' and not w.endswith('.c'):
            words.append(w)
    return words, [w for w in command if w.endswith('.c')][0]


def shares(nuvc, source, words, cwd, work):
    """Instructions of one run, and of the driver logic in it."""
    out = os.path.join(work, 'callgrind.out')
    subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=' + out, nuvc, source,
                    os.path.join(work, 'x.j'), '-r' + os.path.join(work, 'x.e')] + words, cwd=cwd,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = subprocess.run(['callgrind_annotate', '--inclusive=yes', '--auto=no', '--threshold=100', out], capture_output=True,
                          text=True, check=True).stdout
    total, logic = 0, dict.fromkeys(DRIVER_LOGIC, 0)
    for line in text.splitlines():
        m = re.match(r'\s*([\d,]+) \([ \d.]+%\)\s+(.*)', line)
        if not m:
            continue
        count = int(m.group(1).replace(',', ''))
        if 'PROGRAM TOTALS' in m.group(2):
            total = count
        for f in DRIVER_LOGIC:
            if f in m.group(2):
                logic[f] = max(logic[f], count)
    return total, sum(logic.values())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--nuvc', default=os.path.join(ROOT, 'build', 'dist', 'lib', 'wyc', 'lin_i386', 'bin', 'nuvc'))
    parser.add_argument('--project', default=os.path.join(ROOT, 'tests', 'projects', 'mica'))
    args = parser.parse_args()
    if not shutil.which('valgrind') or not shutil.which('callgrind_annotate'):
        sys.exit('producer.py: needs valgrind (Debian: valgrind)')
    with tempfile.TemporaryDirectory() as work:
        trivial = os.path.join(work, 'trivial.c')
        with open(trivial, 'w') as f:
            f.write('int main(void) { return 0; }\n')
        total, logic = shares(args.nuvc, trivial, [], work, work)
        print(f'trivial unit: {logic / total:.1%} of {total:,} instructions')
        ratios = []
        for command in compile_commands(args.project):
            words, source = producer_words(command)
            total, logic = shares(args.nuvc, source, words, args.project, work)
            ratios.append(logic / total)
        print(f'{len(ratios)} units of {os.path.basename(args.project)}: median {statistics.median(ratios):.1%}, '
              f'{min(ratios):.1%} to {max(ratios):.1%}')


if __name__ == '__main__':
    main()
