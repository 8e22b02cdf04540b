#!/usr/bin/env python3
"""The installer against clang's back end, side by side in one run.

One big unit, Lua's sources as one file (as Lua's own onelua.c makes it, from
Debian's source package, which bench/portable.py fetches), is compiled by clang to IR with its passes off, as
the producer hands a capsule on. xlat386 then installs that capsule, and
clang compiles the same IR to an object (`clang -c x.bc`, its back end
alone), at -O0 with debugging information and at -O2; the objects must be
the same. Figures: time and peak resident memory of xlat386 against
clang's, and of the whole driver (`wyc -c onelua.c`, producer to object)
against clang compiling the C source.

Rounds alternate which side goes first (bench/tools/pair); each figure is
the median of the per-round ratios, never a lone absolute time.

    python3 bench/backend.py [--rounds N] [--wyc PATH] [--clang PATH] [--pair PATH]
"""
import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from portable import lua_source  # noqa: E402  (Debian's Lua, fetched once into bench/cache/)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The order of Lua's own onelua.c: the core, the libraries, the interpreter.
LUA_UNITS = ('lzio lctype lopcodes lmem lundump ldump lstate lgc llex lcode lparser ldebug lfunc '
             'lobject ltm lstring ltable ldo lvm lapi lauxlib lbaselib lcorolib ldblib liolib '
             'lmathlib loadlib loslib lstrlib ltablib lutf8lib linit lua').split()


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kw)


def one_unit(work):
    """onelua.c in work, with the header Debian's build would write."""
    src = lua_source()
    with open(os.path.join(work, 'lua5.4-deb-multiarch.h'), 'w') as f:
        f.write('#define DEB_HOST_MULTIARCH "x86_64-linux-gnu"\n')
    path = os.path.join(work, 'onelua.c')
    with open(path, 'w') as f:
        f.write('#define LUA_CORE\n#define LUA_LIB\n')
        f.write(''.join('#include "%s.c"\n' % u for u in LUA_UNITS))
    return path, ['-I' + src, '-I' + work]


def alternated(pair, rounds, a, b, cwd):
    """Per side, the (time, peak RSS) of each run, run alternately."""
    out = subprocess.run([pair, str(rounds)] + a + ['--'] + b, cwd=cwd, check=True,
                         capture_output=True, text=True).stdout
    runs = {'A': [], 'B': []}
    for line in out.splitlines():
        side, ns, rss, _, status = line.split()
        if status != '0':
            sys.exit('backend.py: a measured command failed: %s' % ' '.join(a if side == 'A' else b))
        runs[side].append((int(ns), int(rss)))
    return runs['A'], runs['B']


def ratio(a, b, field):
    values = [x[field] / y[field] for x, y in zip(a, b)]
    return statistics.median(values), min(values), max(values)


def measure(wyc, rounds=5, clang='clang', pair=os.path.join(ROOT, 'build-bench', 'bench-tools', 'pair')):
    """Rows (figure, time ratio and range, memory ratio, goal) for the table;
    wyc is the installed driver, whose tree holds the installer."""
    xlat = os.path.join(os.path.dirname(os.path.dirname(wyc)), 'lib', 'wyc', 'lin_i386', 'bin', 'xlat386')
    clang = shutil.which(clang) or clang  # pair runs a path, not a name
    rows = []
    with tempfile.TemporaryDirectory(prefix='wyc-bench-backend-') as work:
        source, flags = one_unit(work)
        for level, debug in (('-O0', True), ('-O2', False)):
            g = ['-g'] if debug else []
            capsule = os.path.join(work, 'onelua%s.bc' % level)
            run([clang, level] + g + flags + ['-Xclang', '-disable-llvm-passes', '-emit-llvm', '-c', source,
                                              '-o', capsule])
            ours = [xlat, '-c', level] + (['-H'] if debug else []) + [capsule, os.path.join(work, 'x.o')]
            theirs = [clang, level, '-c', capsule, '-o', os.path.join(work, 'c.o')]
            a, b = alternated(pair, rounds, ours, theirs, work)
            if debug and not filecmp.cmp(os.path.join(work, 'x.o'), os.path.join(work, 'c.o'), shallow=False):
                sys.exit('backend.py: at %s xlat386 and clang wrote different objects' % level)
            if not debug:
                # Generated in parts: the same object on one thread as on all.
                run([xlat, '-c', level, '-threads=1', capsule, os.path.join(work, 'x1.o')])
                if not filecmp.cmp(os.path.join(work, 'x.o'), os.path.join(work, 'x1.o'), shallow=False):
                    sys.exit('backend.py: at %s xlat386 wrote another object on one thread' % level)
            name = 'xlat386 %s%s / clang %s%s -c onelua.bc (its back end)' % (
                level, ' -H' if debug else '', level, ' -g' if debug else '')
            rows.append((name,) + ratio(a, b, 0) + (ratio(a, b, 1)[0], 'at most 1.0'))
        # The debugging build; then the optimised one, against the faster of
        # clang and gcc (the goal binds both).
        gcc = shutil.which('gcc')
        for level, g, wt, other in (('-O0', ['-g'], ['-Wt,-O0'], clang), ('-O2', [], ['-O2'], clang),
                                    ('-O2', [], ['-O2'], gcc)):
            if not other:
                continue
            ours = [wyc] + g + wt + flags + ['-c', source, '-o', os.path.join(work, 'w.o')]
            theirs = [other, level] + g + flags + ['-c', source, '-o', os.path.join(work, 'c.o')]
            a, b = alternated(pair, rounds, ours, theirs, work)
            rows.append(('wyc %s-c onelua.c / %s %s%s -c onelua.c' % (
                ' '.join(g + wt) + ' ' if g or wt else '', os.path.basename(other), level, ' -g' if g else ''),)
                        + ratio(a, b, 0) + (ratio(a, b, 1)[0], 'at most 1.0' if g else 'at most 0.9'))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--wyc', default=os.path.join(ROOT, 'build', 'dist', 'bin', 'wyc'))
    parser.add_argument('--clang', default='clang')
    parser.add_argument('--pair', default=os.path.join(ROOT, 'build-bench', 'bench-tools', 'pair'))
    opts = parser.parse_args()
    if not os.access(opts.pair, os.X_OK):
        sys.exit('backend.py: no %s; run bench/run.py once, or give --pair' % opts.pair)
    print('| figure | time (median) | range | peak RSS | goal |')
    print('|---|---|---|---|---|')
    for name, med, lo, hi, rss, goal in measure(opts.wyc, opts.rounds, opts.clang, opts.pair):
        print('| %s | %.2f | %.2f-%.2f | %.2f | %s |' % (name, med, lo, hi, rss, goal))


if __name__ == '__main__':
    main()
