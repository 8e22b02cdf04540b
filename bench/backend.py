#!/usr/bin/env python3
"""The installer against clang's back end, side by side in one run.

One big unit, Lua's sources as one file (as Lua's own onelua.c makes it, from
Debian's source package, which bench/portable.py fetches), is compiled by clang to IR with its passes off, as
the producer hands a capsule on. xlat386 then installs that capsule, and
clang compiles the same IR to an object (`clang -c x.bc`, its back end
alone), at -O0 with debugging information and at -O2; at -O0 the objects
must be the same, at -O2 xlat386 generates the big unit's code in parts on
several threads (host/xlat386/parts.h), and its object must be the same as
on one thread. Figures: time and peak resident memory of xlat386 against
clang's, and of the whole driver (`wyc -c onelua.c`, producer to object)
against clang compiling the C source, for a debugging build (-O0 -g, and
-g alone, which is -O0 under host as under clang) and at -O2, there
against gcc too. A debugging
build of a whole project, mica's sources compiled one by one, comes last.
The driver's peak resident memory is that of its largest tool (a process's
figure takes in the children it waited for).

Rounds alternate which side goes first; each figure is the median of the
per-round ratios, never a lone absolute time. Run alone, the script gives
the processor time's ratio too (user and system time, the children's
included), which a machine shared with other work disturbs less than the
time on the clock.

    python3 bench/backend.py [--rounds N] [--wyc PATH] [--clang PATH]
"""
import argparse
import filecmp
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from portable import lua_source  # noqa: E402  (Debian's Lua, fetched once into bench/cache/)
from host import compile_commands  # noqa: E402  (a project's compile commands, from its make)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECT = os.path.join(ROOT, 'tests', 'projects', 'mica')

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


def spawned(args, cwd):
    """(wall ns, peak RSS KiB, processor seconds) of one run of args; the
    figures of a process take in those of the children it waited for (the
    driver's tools), the peak being that of the largest."""
    start = time.perf_counter_ns()
    with open(os.devnull, 'w') as null:
        child = subprocess.Popen(args, cwd=cwd, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter_ns() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit('backend.py: a measured command failed: %s' % ' '.join(args))
    return wall, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def alternated(rounds, a, b, cwd):
    """Per side, the (time, peak RSS, processor time) of each run, the side
    that goes first swapped every round."""
    runs = {'A': [], 'B': []}
    for i in range(rounds):
        for side in ('AB' if i % 2 == 0 else 'BA'):
            runs[side].append(spawned(a if side == 'A' else b, cwd))
    return runs['A'], runs['B']


def ratio(a, b, field):
    values = [x[field] / y[field] for x, y in zip(a, b)]
    return statistics.median(values), min(values), max(values)


def row(name, a, b, goal):
    """(name, time ratio, its range, memory ratio, goal, processor time ratio)."""
    return (name,) + ratio(a, b, 0) + (ratio(a, b, 1)[0], goal, ratio(a, b, 2)[0])


def project_rows(work, wyc, clang, rounds):
    """A debugging build of mica, every source compiled one by one with the
    project's own commands at -O0 -g, through the driver and through clang:
    one script per compiler, timed whole."""
    src = os.path.join(work, 'mica')
    shutil.copytree(PROJECT, src)
    commands = compile_commands(src, ['mica', 'test_mica'])
    scripts = []
    for name, cc in (('wyc', wyc), ('clang', clang)):
        script = os.path.join(work, 'build-%s.sh' % name)
        with open(script, 'w') as f:
            f.write('set -e\n')
            for c in commands:
                os.makedirs(os.path.join(src, os.path.dirname(c[c.index('-o') + 1])), exist_ok=True)
                words = [cc] + [w for w in c[1:] if not w.startswith('-O')] + ['-O0', '-g']
                words += ['-gdwarf-4'] if cc == clang else []
                f.write(' '.join(shlex.quote(w) for w in words) + '\n')
        scripts.append(['/bin/sh', script])
    a, b = alternated(rounds, scripts[0], scripts[1], src)
    return row('build of mica, %d sources one by one: wyc -O0 -g / clang -O0 -g -gdwarf-4' % len(commands), a, b,
               'at most 1.0')


def measure(wyc, rounds=5, clang='clang', processor=False):
    """Rows (figure, time ratio and range, memory ratio, goal) for the table,
    with processor, the processor time's ratio too; wyc is the installed
    driver, whose tree holds the installer."""
    xlat = os.path.join(os.path.dirname(os.path.dirname(wyc)), 'lib', 'wyc', 'lin_i386', 'bin', 'xlat386')
    clang = shutil.which(clang) or clang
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
            a, b = alternated(rounds, ours, theirs, work)
            if debug and not filecmp.cmp(os.path.join(work, 'x.o'), os.path.join(work, 'c.o'), shallow=False):
                sys.exit('backend.py: at %s xlat386 and clang wrote different objects' % level)
            if not debug:
                # Generated in parts: the same object on one thread as on all.
                run([xlat, '-c', level, '-threads=1', capsule, os.path.join(work, 'x1.o')])
                if not filecmp.cmp(os.path.join(work, 'x.o'), os.path.join(work, 'x1.o'), shallow=False):
                    sys.exit('backend.py: at %s xlat386 wrote another object on one thread' % level)
            name = 'xlat386 %s%s / clang %s%s -c onelua.bc (its back end)' % (
                level, ' -H' if debug else '', level, ' -g' if debug else '')
            rows.append(row(name, a, b, 'at most 1.0'))
        # The driver's words, clang's level and words, the goal; a debugging
        # build's object is clang's, byte for byte.
        # -g under host is DWARF 4, as the system's debugger and valgrind read it.
        for ours, level, theirs, goal in ((['-O0', '-g'], '-O0', ['-g', '-gdwarf-4'], 'at most 1.0'),
                                          (['-g'], '', ['-g', '-gdwarf-4'], 'at most 1.0'),
                                          (['-O2'], '-O2', [], 'at most 0.9')):
            # The optimised build against the faster of clang and gcc: the goal binds both.
            for other in [clang] + ([shutil.which('gcc')] if level == '-O2' and shutil.which('gcc') else []):
                a, b = alternated(rounds, [wyc] + ours + flags + ['-c', source, '-o', os.path.join(work, 'w.o')],
                                  [other] + ([level] if level else []) + theirs + flags +
                                  ['-c', source, '-o', os.path.join(work, 'c.o')], work)
                if level != '-O2' and not filecmp.cmp(os.path.join(work, 'w.o'), os.path.join(work, 'c.o'),
                                                      shallow=False):
                    sys.exit('backend.py: wyc %s and clang wrote different objects' % ' '.join(ours))
                rows.append(row('wyc %s-c onelua.c / %s %s-c onelua.c' % (
                    ''.join(w + ' ' for w in ours), os.path.basename(other),
                    ''.join(w + ' ' for w in [level] + theirs if w)), a, b, goal))
        rows.append(project_rows(work, wyc, clang, rounds))
    return rows if processor else [r[:-1] for r in rows]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--wyc', default=os.path.join(ROOT, 'build', 'dist', 'bin', 'wyc'))
    parser.add_argument('--clang', default='clang')
    opts = parser.parse_args()
    print('| figure | time (median) | range | peak RSS | processor time | goal |')
    print('|---|---|---|---|---|---|')
    for name, med, lo, hi, rss, goal, cpu in measure(opts.wyc, opts.rounds, opts.clang, processor=True):
        print('| %s | %.2f | %.2f-%.2f | %.2f | %.2f | %s |' % (name, med, lo, hi, rss, cpu, goal))


if __name__ == '__main__':
    main()
