#!/usr/bin/env python3
"""Programs built by wyc against the same programs built by clang, side by
side in one run.

Four programs, each built from its sources in one command four ways: by
clang -O2, by wyc -O2, by wyc -O2 -MA (the whole program merged, everything
but main hidden) and by clang -O2 -flto:

- zstd (Debian's libzstd), ZSTD_NO_ASM, its own benchmark `-b1 -e5`: the
  program reports its compression and decompression speed per level, and
  each ratio here is clang's speed over ours (a time ratio: below 1 is
  faster), the median over the levels and rounds;
- SQLite (Debian's sqlite3, its amalgamation made by its own makefile,
  which needs tclsh), the shell running a script of inserts, indexes,
  joins, grouping and updates on an in-memory database;
- Lua (Debian's lua5.4) running a script of calls, tables, strings,
  sorting and floating point (bench/portable.py's);
- mica (tests/projects/mica), `mica bench`.

Every build of a program must print what clang's prints (zstd: the
compressed sizes of every level). Figures: run time (CPU time of the
process, user and system: the machine is shared, and waiting for a core
is not the program's), wyc / clang -O2 and wyc -MA / clang -O2; and the
build's wall time, wyc -MA / clang -O2 -flto. Rounds alternate which side
goes first; each figure is the median of the per-round ratios.

    python3 bench/programs.py [--rounds N] [--wyc PATH] [--clang PATH] [--only NAME,...]
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host import alternate, ratios, summary, timed  # noqa: E402  (the host tool chain's alternation)
from portable import CACHE, LUA_BENCH, MICA, debian_source_entry, lua_source  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SQL_BENCH = r'''
CREATE TABLE t(a INTEGER PRIMARY KEY, b INTEGER, c TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
INSERT INTO t SELECT i, (i * 7919) % 100003, printf('row%08d', (i * 31) % 200000) FROM n;
CREATE INDEX tb ON t(b);
CREATE INDEX tc ON t(c);
SELECT count(*), sum(b), max(c) FROM t;
SELECT b % 100 AS k, count(*), avg(a) FROM t GROUP BY k ORDER BY k LIMIT 5;
SELECT count(*) FROM t x JOIN t y ON x.b = y.a WHERE y.b < 50000;
UPDATE t SET c = upper(c) || substr(c, 4) WHERE a % 3 = 0;
DELETE FROM t WHERE b % 7 = 0;
SELECT count(*), sum(length(c)), min(c) FROM t;
SELECT group_concat(c, ',') FROM (SELECT c FROM t ORDER BY c DESC LIMIT 5);
SELECT count(DISTINCT b / 10) FROM t WHERE c LIKE '%5%';
'''


def run(cmd, cwd=None):
    return subprocess.run(cmd, cwd=cwd, check=True, capture_output=True, text=True)


def debian_source(package, probe):
    """The directory that apt-get source unpacked package into (in the
    cache, once), found by a file it holds (probe: a pattern below the
    cache, its first part the directory)."""
    top = lambda: [os.path.join(CACHE, os.path.relpath(f, CACHE).split(os.sep)[0])
                   for f in glob.glob(os.path.join(CACHE, probe))]
    if top():
        return top()[0]
    os.makedirs(CACHE, exist_ok=True)
    if subprocess.run(['apt-get', 'source', '--download-only', package], cwd=CACHE,
                      capture_output=True).returncode != 0:
        if os.geteuid() != 0:
            sys.exit('programs.py: %s\'s source needs a deb-src entry, which only root may add' % package)
        with open('/etc/apt/sources.list.d/wyc-bench-src.sources', 'w') as f:
            f.write(debian_source_entry())
        run(['apt-get', 'update'])
    run(['apt-get', 'source', package], cwd=CACHE)
    if not top():
        sys.exit('programs.py: apt-get source %s gave no %s' % (package, probe))
    return top()[0]


# ---- the programs: sources, flags, how to run them and what they print.

class Program:
    def __init__(self, name, sources, flags, args, check, speeds=None):
        self.name, self.sources, self.flags, self.args = name, sources, flags, args
        self.check = check    # the output that every build must agree on
        self.speeds = speeds  # output -> per-level speeds, where the program times itself


ZSTD_SOURCES = ('lib/common/*.c lib/compress/*.c lib/decompress/*.c lib/dictBuilder/*.c '
                'lib/legacy/zstd_v05.c lib/legacy/zstd_v06.c lib/legacy/zstd_v07.c programs/*.c').split()


def zstd_results(out):
    """Per level: (compressed size, compression MB/s, decompression MB/s)."""
    levels, last = {}, None
    for part in re.split(r'[\r\n]', out):
        m = re.search(r'->\s*(\d+) \(x[\d.]+\),\s*([\d.]+) MB/s,\s*([\d.]+) MB/s', part)
        if m:
            last = (int(m.group(1)), float(m.group(2)), float(m.group(3)))
        m = re.match(r'\s*(\d+)#', part)
        if m and last:
            levels[int(m.group(1))] = last
            last = None
    return levels


def zstd():
    top = debian_source('libzstd', 'libzstd-*/lib/zstd.h')
    sources = sorted(s for p in ZSTD_SOURCES for s in glob.glob(os.path.join(top, p)))
    flags = ['-DXXH_NAMESPACE=ZSTD_', '-DDEBUGLEVEL=0', '-DZSTD_DISABLE_ASM', '-DZSTD_LEGACY_SUPPORT=5',
             '-DBACKTRACE_ENABLE=0', '-I' + os.path.join(top, 'lib'), '-I' + os.path.join(top, 'lib', 'common')]
    return Program('zstd -b1 -e5', sources, flags, ['-b1', '-e5', '-i1'],
                   lambda out: sorted((l, r[0]) for l, r in zstd_results(out).items()),
                   lambda out: zstd_results(out))


def sqlite(work):
    top = debian_source('sqlite3', 'sqlite3-*/src/sqlite.h.in')
    amalgamation = os.path.join(top, 'sqlite3.c')
    if not os.path.exists(amalgamation):
        run(['./configure'], cwd=top)
        run(['make', 'sqlite3.c', 'shell.c'], cwd=top)
    script = os.path.join(work, 'bench.sql')
    with open(script, 'w') as f:
        f.write(SQL_BENCH)
    flags = ['-DSQLITE_THREADSAFE=0', '-DSQLITE_OMIT_LOAD_EXTENSION', '-I' + top]
    return Program('SQLite shell', [amalgamation, os.path.join(top, 'shell.c')], flags,
                   [':memory:', '.read ' + script], lambda out: out)


def lua(work):
    src = lua_source()
    sources = sorted(s for s in glob.glob(os.path.join(src, '*.c')) if not s.endswith(('luac.c', 'onelua.c')))
    with open(os.path.join(work, 'lua5.4-deb-multiarch.h'), 'w') as f:
        f.write('#define DEB_HOST_MULTIARCH "bench"\n')
    script = os.path.join(work, 'bench.lua')
    with open(script, 'w') as f:
        f.write(LUA_BENCH)
    return Program('Lua', sources, ['-I' + work], [script], lambda out: out)


def mica():
    sources = sorted(glob.glob(os.path.join(MICA, 'src', '*.c')) + glob.glob(os.path.join(MICA, 'app', '*.c')))
    return Program('mica bench', sources, ['-std=c99', '-I' + os.path.join(MICA, 'include')], ['bench'],
                   lambda out: out.split()[-1:])


# ---- building and measuring.

BUILDS = {
    'clang': lambda clang, wyc: [clang, '-O2'],
    'wyc': lambda clang, wyc: [wyc, '-O2'],
    'wyc -MA': lambda clang, wyc: [wyc, '-O2', '-MA'],
    'clang -flto': lambda clang, wyc: [clang, '-O2', '-flto'],
}


def build_command(how, p, out, clang, wyc):
    return BUILDS[how](clang, wyc) + p.flags + p.sources + ['-lm', '-o', out]


class Timed:
    """Runs a program, giving its output and CPU time."""

    def __init__(self, cmd, cwd):
        self.cmd, self.cwd = cmd, cwd

    def __call__(self):
        before = os.times()
        out = subprocess.run(self.cmd, cwd=self.cwd, check=True, capture_output=True, text=True)
        after = os.times()
        cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
        return out.stdout + out.stderr, cpu


def run_ratios(p, ours, theirs, rounds, work):
    pairs = alternate(rounds, Timed([ours] + p.args, work), Timed([theirs] + p.args, work))
    if p.speeds:
        # clang's speed over ours, per level: our time over clang's.
        values = []
        for (a, _), (b, _) in pairs:
            sa, sb = p.speeds(a), p.speeds(b)
            values += [sb[l][1] / sa[l][1] for l in sa] + [sb[l][2] / sa[l][2] for l in sa]
        return summary(values)
    return summary([a[1] / b[1] for a, b in pairs])


def measure(wyc, rounds=5, clang='clang', only=None):
    """Rows (figure, median ratio, lowest, highest, goal) for the table."""
    clang = shutil.which(clang) or clang
    rows = []
    with tempfile.TemporaryDirectory(prefix='wyc-bench-programs-') as work:
        programs = [zstd(), sqlite(work), lua(work), mica()]
        for p in programs:
            if only and not any(o in p.name for o in only):
                continue
            print('== %s' % p.name, file=sys.stderr)
            exe = {how: os.path.join(work, '%s-%s' % (p.name.split()[0], how.replace(' ', ''))) for how in BUILDS}
            for how in BUILDS:
                run(build_command(how, p, exe[how], clang, wyc), cwd=work)
            outputs = {how: p.check(Timed([exe[how]] + p.args, work)()[0]) for how in BUILDS}
            if any(o != outputs['clang'] for o in outputs.values()) or not outputs['clang']:
                sys.exit('programs.py: the builds of %s disagree: %s' % (p.name, outputs))
            for how, goal in (('wyc', 'at most 1.0'), ('wyc -MA', 'at most 0.95')):
                rows.append(('%s: run time, %s / clang -O2' % (p.name, how),)
                            + run_ratios(p, exe[how], exe['clang'], rounds, work) + (goal,))
            build = lambda how: timed(build_command(how, p, exe[how], clang, wyc), work)
            rows.append(('%s: build, wyc -O2 -MA / clang -O2 -flto (%d sources)' % (p.name, len(p.sources)),)
                        + ratios(rounds, lambda: build('wyc -MA'), lambda: build('clang -flto')) + ('at most 1.0',))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--wyc', default=os.path.join(ROOT, 'build', 'dist', 'bin', 'wyc'))
    parser.add_argument('--clang', default='clang')
    parser.add_argument('--only', help='the programs to measure, by name (zstd,SQLite,Lua,mica)')
    opts = parser.parse_args()
    if not os.access(opts.wyc, os.X_OK):
        sys.exit('programs.py: no driver at %s; build first' % opts.wyc)
    clang = shutil.which(opts.clang) or opts.clang
    print('| figure | ratio (median) | range | goal |')
    print('|---|---|---|---|')
    for name, med, lo, hi, goal in measure(os.path.abspath(opts.wyc), opts.rounds, clang,
                                           opts.only.split(',') if opts.only else None):
        print('| %s | %.3f | %.3f-%.3f | %s |' % (name, med, lo, hi, goal), flush=True)


if __name__ == '__main__':
    main()
