#!/usr/bin/python3
"""The driver's benchmark suite: one command, a table of ratios.

    python3 bench/run.py [--quick] [--driver PATH] [--no-readme]

Every figure is a ratio of two commands run alternately in one run (the
order swapped every round), so that the noise of a shared machine falls on
both sides alike; no absolute time is reported. Instruction counts come
from valgrind's callgrind, which counts the same for the same run whatever
else the machine does; page faults and peak memory from the kernel's
accounting of each run.

  1. Driver self-time: wyc -dry -c x.c against gcc -### -c x.c,
     clang -### -c x.c and a trivial C program, dynamic and static.
  2. Per-command overhead: a whole default-mode run over N inputs with a
     minimal compiled tool, against a spawner that runs the same command
     lines (taken from wyc -dry) and nothing else.
  3. Scaling: the cost per input at 1,000, 10,000 and 100,000 inputs of
     -dry -c, -dry with a link, -Wl words and environment lines, against
     the cost at 1,000; plotted.
  4. Peak resident memory for one input, against gcc's driver.
  5. The host tool chain: a real 45-file C project compiled file by file
     through the installed driver against clang -O2 and gcc -O2, and the
     built program's run time against clang -O2's (bench/host.py, also
     runnable alone).
  6. Portable capsules: Lua and mica built from portable capsules installed
     for this machine, against their native builds, and the cost of
     installing a portable archive against a native one (bench/portable.py,
     also runnable alone).
  7. The installer against clang's back end on one big unit (Lua as one
     file, from Debian's source package), at -O0 -g and -O2: time and peak
     memory, and the whole driver against clang on the C source
     (bench/backend.py, also runnable alone).
  8. Programs: zstd, SQLite, Lua and mica built by wyc -O2 and wyc -O2 -MA
     against clang -O2, their run times, and the whole-program build
     against clang -O2 -flto (bench/programs.py, also runnable alone).

It builds what it measures (a release build of the driver in build-bench/,
the helpers in bench/tools/ with cc) and writes bench/README.md with the
table and bench/scaling.png. Needs Debian's python3 and python3-matplotlib
(installed here by apt-get when missing), cmake, ninja and cc; gcc, clang
and valgrind are used when present.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, 'bench')
BUILD = os.path.join(ROOT, 'build-bench')
TOOLS = os.path.join(BUILD, 'bench-tools')


def setup_matplotlib():
    """The setup line: Debian's python3-matplotlib, installed when missing."""
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print('== installing python3-matplotlib')
        sudo = [] if os.geteuid() == 0 else ['sudo']
        subprocess.run(sudo + ['apt-get', 'install', '-y', '--no-install-recommends',
                               'python3-matplotlib'], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND='noninteractive'))
        # Debian's package serves Debian's python3; another python3 first on
        # PATH (a pyenv one, say) does not see it: go on under Debian's.
        if os.path.realpath(sys.executable) != os.path.realpath('/usr/bin/python3'):
            os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
    import matplotlib
    matplotlib.use('Agg')
    import matplotlib.pyplot as plt
    return plt


def sh(*args, **kw):
    return subprocess.run(args, check=True, **kw)


def build():
    print('== building the driver (release) and the helpers')
    sh('cmake', '-S', ROOT, '-B', BUILD, '-G', 'Ninja', '-DWYC_TESTS=OFF',
       '-DCMAKE_BUILD_TYPE=Release', stdout=subprocess.DEVNULL)
    sh('cmake', '--build', BUILD, '-j4', stdout=subprocess.DEVNULL)
    os.makedirs(TOOLS, exist_ok=True)
    src = os.path.join(BENCH, 'tools')
    for name in ('pair', 'spawn', 'tool'):
        sh('cc', '-O2', '-o', os.path.join(TOOLS, name), os.path.join(src, name + '.c'))
    sh('cc', '-O2', '-o', os.path.join(TOOLS, 'trivial-dynamic'), os.path.join(src, 'trivial.c'))
    sh('cc', '-O2', '-static', '-o', os.path.join(TOOLS, 'trivial-static'),
       os.path.join(src, 'trivial.c'))


# ---- measuring ---------------------------------------------------------------

class Runs:
    """The runs of one alternated pair: per run, time, peak RSS, faults."""

    def __init__(self, lines):
        self.a, self.b = [], []
        for line in lines:
            which, ns, rss, faults, status = line.split()
            if status != '0':
                raise SystemExit('a measured command failed (status %s)' % status)
            (self.a if which == 'A' else self.b).append((int(ns), int(rss), int(faults)))

    def ratio(self, field=0, scale=1.0):
        """Median over the pairs of A/B, A scaled first (per-input costs)."""
        return statistics.median(a[field] * scale / b[field] for a, b in zip(self.a, self.b))

    def median(self, side, field):
        return statistics.median(r[field] for r in (self.a if side == 'A' else self.b))


def pair(reps, a, b=None, env=None, cwd=None):
    args = [os.path.join(TOOLS, 'pair'), str(reps)] + a + (['--'] + b if b else [])
    out = subprocess.run(args, check=True, capture_output=True, text=True,
                         env=env or os.environ, cwd=cwd).stdout
    return Runs(out.splitlines())


def instructions(cmd, env=None, cwd=None, via_pair=False):
    """Instructions of one run, counted by callgrind; None without valgrind.
    via_pair: the command holds @FILE arguments, which pair expands; the
    count is then the command's own, not pair's."""
    if not shutil.which('valgrind'):
        return None
    if via_pair:
        cmd = [os.path.join(TOOLS, 'pair'), '1'] + cmd
    with tempfile.TemporaryDirectory(prefix='wyc-callgrind-') as logs:
        subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null',
                        '--trace-children=%s' % ('yes' if via_pair else 'no'),
                        '--log-file=%s/log.%%p' % logs] + cmd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env or os.environ, cwd=cwd)
        for name in os.listdir(logs):
            text = open(os.path.join(logs, name)).read()
            command = [l for l in text.splitlines() if 'Command:' in l]
            if via_pair and command and command[0].split('Command:')[1].split()[0].endswith(
                    '/pair'):
                continue
            for line in text.splitlines():
                if 'Collected :' in line:
                    return int(line.split(':')[-1])
    return None


def fmt(x, digits=2):
    return '-' if x is None else ('%.*f' % (digits, x))


# ---- the installation the driver runs against ---------------------------------

def make_installation(root):
    """A tool tree whose every tool is the minimal tool."""
    tool = os.path.join(TOOLS, 'tool')
    for sub, names in (('lin_i386/bin', ('nuvc', 'nld', 'xlat386', 'zel_o')),
                       ('bin', ('as', 'ld'))):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
        for name in names:
            shutil.copy(tool, os.path.join(root, sub, name))
    os.makedirs(os.path.join(root, 'lin_i386', 'env'), exist_ok=True)
    return ['-Ea:%s/bin/as' % root, '-El:%s/bin/ld' % root]


# ---- 1. driver self-time, 4. peak memory --------------------------------------

def self_time(wyc, work, reps):
    print('== 1. driver self-time and 4. peak memory for one input')
    open(os.path.join(work, 'x.c'), 'w').write('int x;\n')
    env = dict(os.environ, WYCDIR=os.path.join(work, 'inst'))
    env.pop('WYCOPTS', None)
    ours = [wyc, '-dry', '-c', 'x.c']
    others = [('trivial C program, dynamic', [os.path.join(TOOLS, 'trivial-dynamic')], 1.0),
              ('trivial C program, static', [os.path.join(TOOLS, 'trivial-static')], None)]
    for cc in ('gcc', 'clang'):
        if shutil.which(cc):
            others.append(('%s -### -c x.c' % cc, [shutil.which(cc), '-###', '-c', 'x.c'], None))
    our_instr = instructions(ours, env, work)
    rows, memory = [], None
    for label, cmd, goal in others:
        runs = pair(reps, ours, cmd, env=env, cwd=work)
        other_instr = instructions(cmd, env, work)
        rows.append((label, runs.ratio(0), runs.ratio(2),
                     our_instr / other_instr if our_instr and other_instr else None, goal))
        if label.startswith('gcc'):
            memory = (runs.median('A', 1), runs.median('B', 1))
    return rows, memory


# ---- 2. per-command overhead ----------------------------------------------------

def per_command(wyc, work, rounds):
    print('== 2. per-command overhead')
    inst = os.path.join(work, 'inst')
    tools = make_installation(inst)
    env = dict(os.environ, WYCDIR=inst)
    env.pop('WYCOPTS', None)
    rows = []
    for n, reps in rounds.items():
        d = os.path.join(work, 'run%d' % n)
        os.makedirs(os.path.join(d, 'tmp'), exist_ok=True)
        names = ['f%06d.c' % i for i in range(n)]
        for name in names:
            open(os.path.join(d, name), 'w').write('int x;\n')
        args = [wyc, '-temp', os.path.join(d, 'tmp')] + tools + names
        with open(os.path.join(d, 'args'), 'w') as f:
            f.write('\n'.join(args[1:]) + '\n')
        lines = subprocess.run([wyc, '-dry'] + args[1:], check=True, env=env, cwd=d,
                               capture_output=True, text=True).stdout
        with open(os.path.join(d, 'commands'), 'w') as f:
            f.write(lines)
        commands = sum(1 for l in lines.splitlines() if not l.startswith('builtin/'))
        runs = pair(reps, [wyc, '@' + os.path.join(d, 'args')],
                    [os.path.join(TOOLS, 'spawn'), os.path.join(d, 'commands')], env=env, cwd=d)
        rows.append((n, commands, runs.ratio(0)))
    return rows


# ---- 3. scaling ------------------------------------------------------------------

WORKLOADS = {
    '-dry -c, N sources': lambda n, d: ['-dry', '-c'] + ['f%06d.c' % i for i in range(n)],
    '-dry with a link, N sources': lambda n, d: ['-dry'] + ['f%06d.c' % i for i in range(n)],
    '-dry -c x.c, N -Wl, words': lambda n, d: ['-dry', '-c', 'x.c'] +
    ['-Wl,-x%06d' % i for i in range(n)],
    '-dry -c x.c, N environment lines': lambda n, d: ['-dry', '-c', 'x.c', '-Y' + env_file(n, d)],
}


def env_file(n, d):
    path = os.path.join(d, 'lines%d.env' % n)
    with open(path, 'w') as f:
        for i in range(n):
            f.write('>LINK "-L/lib%06d"\n' % i)
    return path


def scaling(wyc, work, sizes, reps, count_instructions):
    print('== 3. scaling')
    d = os.path.join(work, 'scale')
    os.makedirs(os.path.join(d, 'tmp'), exist_ok=True)
    open(os.path.join(d, 'x.c'), 'w').write('int x;\n')
    env = dict(os.environ, WYCDIR=os.path.join(work, 'inst'))
    env.pop('WYCOPTS', None)
    base = sizes[0]
    rows = []
    for label, words in WORKLOADS.items():
        files = {}
        for n in sizes:
            files[n] = os.path.join(d, 'args%d' % n)
            with open(files[n], 'w') as f:
                f.write('\n'.join(['-temp', os.path.join(d, 'tmp')] + words(n, d)) + '\n')
        row = {'workload': label, 'ratios': {}, 'instructions': {}, 'rss': {}}
        base_instr = instructions([wyc, '@' + files[base]], env, d, via_pair=True) \
            if count_instructions else None
        for n in sizes[1:]:
            runs = pair(reps, [wyc, '@' + files[n]], [wyc, '@' + files[base]], env=env, cwd=d)
            row['ratios'][n] = runs.ratio(0, scale=base / n)
            row['rss'][n] = runs.median('A', 1) * 1024 / n
            instr = instructions([wyc, '@' + files[n]], env, d, via_pair=True) \
                if count_instructions else None
            row['instructions'][n] = instr * base / n / base_instr if instr and base_instr else None
        rows.append(row)
    return rows


def plot(plt, rows, sizes, path):
    fig, axes = plt.subplots(1, 2, figsize=(10, 4.2), sharey=True)
    panels = (('instructions', 'instructions per input (callgrind)'),
              ('ratios', 'time per input (median of pairs)'))
    top = 1.2
    for ax, (key, title) in zip(axes, panels):
        for row in rows:
            points = [(n, row[key][n]) for n in sizes[1:] if row[key][n] is not None]
            ax.plot([sizes[0]] + [n for n, _ in points], [1.0] + [v for _, v in points],
                    marker='o', label=row['workload'])
            top = max([top] + [v * 1.1 for _, v in points])
        ax.axhline(1.10, color='grey', linestyle='--', linewidth=1, label='goal: at most 1.10')
        ax.set_xscale('log')
        ax.set_xticks(sizes)
        ax.set_xticklabels(['{:,}'.format(n) for n in sizes])
        ax.set_xlabel('inputs (or option words, or environment lines)')
        ax.set_title(title, fontsize=10)
    axes[0].set_ylabel('per input, against the same at %s' % '{:,}'.format(sizes[0]))
    axes[0].set_ylim(0, top)
    axes[1].legend(fontsize=8, loc='lower left')
    fig.suptitle('wyc: cost per input as the inputs grow')
    fig.tight_layout()
    fig.savefig(path, dpi=110)


# ---- 5. the host tool chain --------------------------------------------------------

def measured_by(module, title, quick):
    """The rows of a bench/ module's measure() over the build's installed
    driver, or None without a host tool chain in the build."""
    wyc = os.path.join(BUILD, 'dist', 'bin', 'wyc')
    if not os.path.exists(os.path.join(BUILD, 'dist', 'lib', 'wyc', 'lin_i386', 'bin', 'nuvc')):
        return None
    sys.path.insert(0, BENCH)
    print('== ' + title)
    return __import__(module).measure(wyc, rounds=3 if quick else 7)


def host_toolchain(quick):
    """Item 5: a real multi-file C project (tests/projects/mica) compiled file
    by file through the installed driver against clang -O2 -c and gcc -O2 -c,
    and the built program's run time against clang -O2's build (default
    settings and -MA)."""
    return measured_by('host', 'the host tool chain against clang', quick)


# ---- 6. portable capsules ----------------------------------------------------------

def portable_capsules(quick):
    """Item 6: Lua and mica from portable capsules against their native
    builds, and the installs of their archives."""
    return measured_by('portable', 'portable capsules against the native build', quick)


# ---- 7. the installer against clang's back end -------------------------------------

def installer(quick):
    """Item 7: xlat386 against clang's back end on one big unit, and the
    driver against clang on its source."""
    return measured_by('backend', 'the installer against clang\'s back end', quick)


# ---- 8. programs -------------------------------------------------------------------

def programs(quick):
    """Item 8: real programs built by wyc against clang's builds."""
    return measured_by('programs', 'programs built by wyc against clang\'s builds', quick)


# ---- the report --------------------------------------------------------------------

def ratio_table(w, rows):
    w('| measure | ratio (median) | range | goal |')
    w('|---|---|---|---|')
    for label, ratio, lo, hi, goal in rows:
        w('| %s | %s | %s-%s | %s |' % (label, fmt(ratio), fmt(lo), fmt(hi), goal))


def report(self_rows, memory, command_rows, scale_rows, sizes, host, portable, backend, progs, quick):
    out = []
    w = out.append
    w('# Benchmarks\n')
    w('Written by `python3 bench/run.py`%s. Every figure is a ratio of two commands run '
      'alternately in one run (median over the pairs), on whatever machine ran it; no '
      'absolute time is given. Below 1 means the driver is the cheaper side.\n'
      % (' --quick' if quick else ''))
    w('## 1. Driver self-time: `wyc -dry -c x.c` against\n')
    w('| against | time | page faults | instructions | goal |')
    w('|---|---|---|---|---|')
    for label, t, faults, instr, goal in self_rows:
        w('| %s | %s | %s | %s | %s |' % (label, fmt(t), fmt(faults), fmt(instr),
                                          'at most %.1f' % goal if goal else ''))
    w('\n## 2. Per-command overhead: a default-mode run against a spawner of the same commands\n')
    w('| inputs | commands run | time, wyc / spawner | goal |')
    w('|---|---|---|---|')
    for n, commands, ratio in command_rows:
        w('| {:,} | {:,} | {} | at most 1.05 |'.format(n, commands, fmt(ratio, 3)))
    w('\n## 3. Scaling: cost per input against the cost per input at {:,}\n'.format(sizes[0]))
    w('Time (median over alternated pairs) and instructions (callgrind) per input, each '
      'against the same at {:,}.\n'.format(sizes[0]))
    head = ' | '.join('time at {0:,} | instructions at {0:,}'.format(n) for n in sizes[1:])
    w('| workload | %s | peak RSS per input at %s | goal |' % (head, '{:,}'.format(sizes[-1])))
    w('|---|%s---|---|' % ('---|---|' * len(sizes[1:])))
    for row in scale_rows:
        cells = ' | '.join('%s | %s' % (fmt(row['ratios'][n], 3), fmt(row['instructions'][n], 3))
                           for n in sizes[1:])
        w('| %s | %s | %d bytes | at most 1.10 |' % (row['workload'], cells,
                                                     row['rss'][sizes[-1]]))
    w('\n![cost per input](scaling.png)\n')
    w('## 4. Peak resident memory for one input\n')
    if memory:
        w('| wyc -dry -c x.c | gcc -### -c x.c | ratio | goal |')
        w('|---|---|---|---|')
        w('| %d KiB | %d KiB | %s | at most 1.0 |' % (memory[0], memory[1],
                                                      fmt(memory[0] / memory[1])))
    else:
        w('gcc is not installed here: not measured.')
    w('\n## 5. The host tool chain\n')
    if host:
        ratio_table(w, host)
    else:
        w('Not measured: this build has no host tool chain.')
    w('\n## 6. Portable capsules installed for this machine, against the native build\n')
    if portable:
        ratio_table(w, portable)
    else:
        w('Not measured: this build has no host tool chain.')
    w('\n## 7. The installer against clang\'s back end: Lua as one unit\n')
    if backend:
        w('Time and peak resident memory, each a median of alternated pairs; xlat386 installs the '
          'IR that clang writes with its passes off; at -O0 the two objects are the same, at -O2 '
          'xlat386 generates the code in parts on several threads, and its object is the same as '
          'on one thread.\n')
        w('| measure | time | range | peak RSS | goal |')
        w('|---|---|---|---|---|')
        for label, ratio, lo, hi, rss, goal in backend:
            w('| %s | %s | %s-%s | %s | %s |' % (label, fmt(ratio), fmt(lo), fmt(hi), fmt(rss), goal))
    else:
        w('Not measured: this build has no host tool chain.')
    w('\n## 8. Programs built by wyc against clang\'s builds\n')
    if progs:
        w('Run time is the CPU time of the program (zstd: clang\'s speed over ours, per level); '
          'the build is the wall time of one command over all the sources.\n')
        ratio_table(w, progs)
    else:
        w('Not measured: this build has no host tool chain.')
    return '\n'.join(out) + '\n'


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--quick', action='store_true', help='fewer rounds, 10,000 inputs at most')
    ap.add_argument('--driver', help='measure this driver binary instead of a fresh build')
    ap.add_argument('--no-readme', action='store_true', help='print the table only')
    opts = ap.parse_args()
    # Room for a hundred thousand words on a command line (the kernel allows
    # a quarter of the stack limit), also for the commands valgrind starts.
    _, hard = resource.getrlimit(resource.RLIMIT_STACK)
    resource.setrlimit(resource.RLIMIT_STACK, (hard, hard))
    plt = setup_matplotlib()
    build()
    wyc = os.path.abspath(opts.driver) if opts.driver else os.path.join(BUILD, 'wyc')
    reps = 10 if opts.quick else 40
    sizes = [1000, 10000] if opts.quick else [1000, 10000, 100000]
    with tempfile.TemporaryDirectory(prefix='wyc-bench-') as work:
        make_installation(os.path.join(work, 'inst'))
        self_rows, memory = self_time(wyc, work, reps * 5)
        # Rounds by size: a run over 1,000 inputs starts 5,000 tools.
        command_rows = per_command(wyc, work, {1: reps * 5, 10: reps * 2, 100: reps // 2,
                                               1000: max(3, reps // 8)})
        scale_rows = scaling(wyc, work, sizes, reps // 2, shutil.which('valgrind'))
    text = report(self_rows, memory, command_rows, scale_rows, sizes, host_toolchain(opts.quick),
                  portable_capsules(opts.quick), installer(opts.quick), programs(opts.quick), opts.quick)
    print()
    print(text)
    if not opts.no_readme:
        plot(plt, scale_rows, sizes, os.path.join(BENCH, 'scaling.png'))
        with open(os.path.join(BENCH, 'README.md'), 'w') as f:
            f.write(text)
        print('written: bench/README.md, bench/scaling.png')


if __name__ == '__main__':
    sys.exit(main())
