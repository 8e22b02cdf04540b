#!/usr/bin/env python3
"""The host tool chain against clang, side by side in one run.

1. Build time: every source of a real C project compiled file by file,
   serially, with the project's own compile commands, through the installed
   driver (`wyc`, which reads the environment host) and through clang.
2. Run time: the project's CPU-bound benchmark built by wyc (default
   settings), by wyc -MA (the whole program merged, everything but main
   hidden) and by clang -O2.

Rounds alternate which compiler goes first; each figure is the median of the
per-round ratios, never a lone absolute time (this machine is shared).

    python3 bench/host.py [--rounds N] [--wyc PATH] [--project DIR]
"""
import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARK = 'CCMARK'


def compile_commands(project, targets):
    """The project's compile commands, with the compiler left as MARK."""
    out = subprocess.run(['make', '-s', '-n', '-B', 'CC=' + MARK] + targets, cwd=project,
                         capture_output=True, text=True, check=True).stdout
    commands = [shlex.split(line) for line in out.splitlines() if line.startswith(MARK + ' ')]
    return [c for c in commands if '-c' in c]


def timed(cmd, cwd, env=None):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def build_time(work, commands, compiler):
    """Seconds to run every compile command with compiler, one after another."""
    for c in commands:
        os.makedirs(os.path.join(work, os.path.dirname(c[c.index('-o') + 1])), exist_ok=True)
    total = 0.0
    for c in commands:
        total += timed(compiler + c[1:], work)
    return total


def alternate(rounds, a, b):
    """Per round, (a(), b()), the order swapped each round."""
    pairs = []
    for i in range(rounds):
        if i % 2:
            tb = b()
            ta = a()
        else:
            ta = a()
            tb = b()
        pairs.append((ta, tb))
    return pairs


def summary(values):
    return statistics.median(values), min(values), max(values)


def ratios(rounds, a, b):
    """Median and range of a()/b() over rounds, the order swapped each round."""
    return summary([ta / tb for ta, tb in alternate(rounds, a, b)])


def build_programs(project, work, wyc, clang):
    """mica built three ways; returns the program paths."""
    programs = {}
    for name, cc in (('clang', clang), ('wyc', wyc)):
        d = os.path.join(work, name)
        shutil.copytree(project, d)
        subprocess.run(['make', '-s', 'clean'], cwd=d, check=True, capture_output=True)
        subprocess.run(['make', '-s', '-j4', 'CC=' + ' '.join(cc), 'mica'], cwd=d, check=True,
                       capture_output=True)
        programs[name] = os.path.join(d, 'mica')
    # -MA: one driver run over every source of the program.
    d = os.path.join(work, 'clang')
    out = subprocess.run(['make', '-s', '-n', '-B', 'CC=' + MARK, 'mica'], cwd=d,
                         capture_output=True, text=True, check=True).stdout
    sources, flags = [], []
    for line in out.splitlines():
        words = shlex.split(line)
        if words and words[0] == MARK and '-c' in words:
            sources.append(words[-1])
            flags = [w for w in words[1:-1] if w.startswith(('-D', '-U', '-I'))]
    programs['wyc -MA'] = os.path.join(work, 'mica-ma')
    subprocess.run(wyc + ['-MA'] + flags + sources + ['-lm', '-o', programs['wyc -MA']], cwd=d,
                   check=True, capture_output=True)
    return programs


def measure(wyc, rounds=5, project=os.path.join(ROOT, 'tests', 'projects', 'mica'),
            clang=('clang',)):
    """Rows (figure, median ratio, lowest, highest, goal) for the table."""
    wyc = [os.path.abspath(wyc)]
    clang = list(clang)
    rows = []
    with tempfile.TemporaryDirectory(prefix='wyc-bench-host-') as work:
        src = os.path.join(work, 'src')
        shutil.copytree(project, src)
        commands = compile_commands(src, ['mica', 'test_mica'])
        for tool, cc in (('clang', clang), ('gcc', ['gcc'])):
            if not shutil.which(cc[0]):
                continue
            med, lo, hi = ratios(rounds, lambda: build_time(src, commands, wyc),
                                 lambda: build_time(src, commands, cc))
            rows.append(('build, %d sources one by one: wyc / %s -O2' % (len(commands), tool),
                         med, lo, hi, 'at most 1.0' if tool == 'clang' else ''))

        programs = build_programs(project, work, wyc, clang)
        sums = {name: subprocess.run([p, 'bench'], capture_output=True, text=True).stdout.split()[-1:]
                for name, p in programs.items()}
        if len({tuple(s) for s in sums.values()}) != 1:
            sys.exit('host.py: the programs disagree on the benchmark checksum: %s' % sums)
        for name, goal in (('wyc', 'at most 1.05'), ('wyc -MA', 'below 1.0')):
            med, lo, hi = ratios(rounds, lambda: timed([programs[name], 'bench'], work),
                                 lambda: timed([programs['clang'], 'bench'], work))
            rows.append(('run time of mica bench: %s / clang -O2' % name, med, lo, hi, goal))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--wyc', default=os.path.join(ROOT, 'build', 'dist', 'bin', 'wyc'))
    parser.add_argument('--clang', default='clang')
    parser.add_argument('--project', default=os.path.join(ROOT, 'tests', 'projects', 'mica'))
    opts = parser.parse_args()
    if not os.access(opts.wyc, os.X_OK):
        sys.exit('host.py: no driver at %s; build first' % opts.wyc)
    print('| figure | ratio (median) | range | goal |')
    print('|---|---|---|---|')
    for name, med, lo, hi, goal in measure(opts.wyc, opts.rounds, opts.project, [opts.clang]):
        print('| %s | %.2f | %.2f-%.2f | %s |' % (name, med, lo, hi, goal))


if __name__ == '__main__':
    main()
