#!/usr/bin/env python3
"""Differential testing of random programs: each program that csmith makes
from a seed is built by gcc and by wyc in every mode, and run; each prints a
checksum of its state. A wyc program that prints another checksum than gcc's
(or fails to build, or ends otherwise) is checked against clang: where gcc
and clang agree, at -O0 and -O2, wyc miscompiled the program. Where they
disagree the program is not to be trusted (it may do what the language
leaves undefined) and is set aside.

    differential.py --driver build/wyc --tree build/dist/lib/wyc \\
        --seeds 1-300 --time-limit 100 --out build/tests/random

Seeds are taken in order; with a time limit, no program is started once it
has passed, and the run says how many it did. Each program whose result is
not a plain agreement keeps its directory (its source, the commands and
their outputs) under OUT/SEED/, and the run ends with status 1 on any
miscompile. --reduce SEED:MODE reduces a kept miscompiled program with cvise
to a small one that still shows the fault.
"""
import argparse
import concurrent.futures
import dataclasses
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import time

CSMITH_INCLUDE = '/usr/include/csmith'
# Smaller programs than csmith's default: as much of the language, a fifth of
# the time to build.
CSMITH_OPTIONS = ('--max-funcs', '4', '--max-block-depth', '4', '--max-array-dim', '2')
COMPILE_TIMEOUT = 120
# gcc's program runs within this or is set aside (some of csmith's loop for
# minutes); a wyc program gets longer, on a machine busy with other builds.
REFERENCE_TIMEOUT = 1
RUN_TIMEOUT = 10

# csmith's main, renamed so that another unit can hold main: a program of two
# units, as the merges need.
MAIN = re.compile(rb'^int main \(int argc, char\* argv\[\]\)$', re.M)
SECOND_UNIT = b'''\
int csmith_main(int argc, char *argv[]);

int main(int argc, char *argv[]) { return csmith_main(argc, argv); }
'''
SOURCES = ('program.c', 'main.c')


@dataclasses.dataclass(frozen=True)
class Mode:
    name: str
    # The driver's command lines, in order; the last builds ./prog.
    steps: tuple
    # What runs ./prog: nothing, or qemu-user for another target's program.
    runner: str = ''


# Every way the driver builds a program; the portable capsules are installed
# for this machine.
MODES = (
    Mode('-O0', (('-Wt,-O0',) + SOURCES + ('-o', 'prog'),)),
    Mode('-O2', (SOURCES + ('-o', 'prog'),)),
    Mode('-g', (('-g',) + SOURCES + ('-o', 'prog'),)),
    Mode('-M', (('-M',) + SOURCES + ('-o', 'prog'),)),
    Mode('-MA', (('-MA',) + SOURCES + ('-o', 'prog'),)),
    Mode('-prod', (('-prod',) + SOURCES + ('-o', 'lib.ta'), ('lib.ta', '-o', 'prog'))),
    Mode('-nview', (('-nview',) + SOURCES, ('-Ynnc', 'program.p', 'main.p', '-o', 'prog'))),
    Mode('-Yportable', (('-Yportable',) + SOURCES + ('-o', 'prog'),)),
    Mode('-Yportable -prod', (('-Yportable', '-prod') + SOURCES + ('-o', 'lib.ta'),
                              ('lib.ta', '-o', 'prog'))),
)

def foreign(arch):
    """The portable archive installed for another target, run under
    qemu-user with that target's C library (Debian's cross packages, where
    clang finds them)."""
    libc = subprocess.run([CLANG, '--target=%s-linux-gnu' % arch, '-print-file-name=libc.so.6'],
                          capture_output=True, text=True).stdout.strip()
    root = os.path.normpath(os.path.dirname(os.path.dirname(libc)))
    return Mode('-Yportable -Y' + arch,
                (('-Yportable', '-prod') + SOURCES + ('-o', 'lib.ta'), ('-Y' + arch, 'lib.ta', '-o', 'prog')),
                'qemu-%s -L %s' % (arch, root))


# The portable archive installed for the other targets: slower to run (under
# qemu), chosen with --modes.
FOREIGN_ARCHS = ('aarch64', 'riscv64')

# Faults known and reported in docs/reliability.md: a build in one of these
# modes that fails saying this is counted apart until the fault is mended.
KNOWN = ()

# The system compilers, as references; the first is compared with every mode.
CLANG = shutil.which('clang-14') or 'clang'
REFERENCES = (
    ('gcc -O2', ('gcc', '-O2')),
    ('gcc -O0', ('gcc', '-O0')),
    ('clang -O2', (CLANG, '-O2')),
    ('clang -O0', (CLANG, '-O0')),
)


def run(words, cwd, timeout, log, env=None):
    """Runs words in cwd; returns (status, output). The command and what it
    said go to log. A timeout is status 'timeout': the command is sent
    SIGTERM (the driver then ends its tool and removes its files), and a
    little later its whole process group SIGKILL."""
    with open(log, 'ab') as f:
        f.write(b'$ ' + shlex.join(words).encode() + b'\n')
        proc = subprocess.Popen(words, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            out, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.terminate()
            try:
                proc.communicate(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.communicate()
            f.write(b'(timed out)\n')
            return 'timeout', b''
        f.write(out[-4000:])
        return proc.returncode, out


def result(status, output):
    """What a run of a program shows: its checksum, or how it ended."""
    m = re.search(rb'^checksum = ([0-9A-F]+)$', output, re.M)
    if status == 0 and m:
        return m.group(1).decode()
    return 'ended with %s' % status


class Campaign:
    def __init__(self, opts):
        self.opts = opts
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith('WYC') and k not in ('CFLAGS', 'TMPDIR')}
        self.env['WYCDIR'] = opts.tree

    def wyc(self, words):
        # The producer's warnings (csmith's code draws many) go to the log.
        return [self.opts.driver, '-Yhost', '-I' + CSMITH_INCLUDE] + list(words)

    def reference(self, words, work, log, timeout=RUN_TIMEOUT):
        cc = list(words) + ['-w', '-I' + CSMITH_INCLUDE] + list(SOURCES) + ['-o', 'ref']
        status, _ = run(cc, work, COMPILE_TIMEOUT, log)
        if status != 0:
            return 'did not build'
        return result(*run(['./ref'], work, timeout, log))

    def wyc_result(self, mode, work, log):
        for name in ('prog', 'lib.ta', 'program.p', 'main.p'):
            if os.path.exists(os.path.join(work, name)):
                os.unlink(os.path.join(work, name))
        for step in mode.steps:
            status, said = run(self.wyc(step), work, COMPILE_TIMEOUT, log, self.env)
            if status != 0 and any(mode.name in modes and text in said for modes, text in KNOWN):
                return 'known fault'
            if status != 0:
                return 'did not build (status %s)' % status
        # A program under qemu runs several times slower.
        return result(*run(shlex.split(mode.runner) + ['./prog'], work,
                           RUN_TIMEOUT * (5 if mode.runner else 1), log))

    def generate(self, seed, work):
        log = os.path.join(work, 'log')
        status, source = run(['csmith', '--seed', str(seed)] + self.opts.csmith.split(),
                             work, COMPILE_TIMEOUT, log)
        if status != 0 or not MAIN.search(source):
            return False
        with open(os.path.join(work, 'program.c'), 'wb') as f:
            f.write(MAIN.sub(b'int csmith_main (int argc, char* argv[])', source))
        with open(os.path.join(work, 'main.c'), 'wb') as f:
            f.write(SECOND_UNIT)
        return True

    def one(self, seed):
        """The verdict on one seed: (seed, verdict, details)."""
        work = os.path.join(self.opts.out, str(seed))
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        log = os.path.join(work, 'log')
        if not self.generate(seed, work):
            return seed, 'no program', {}
        expected = self.reference(REFERENCES[0][1], work, log, REFERENCE_TIMEOUT)
        if not re.fullmatch('[0-9A-F]+', expected):
            # gcc's program runs too long or fails: nothing to compare with.
            shutil.rmtree(work)
            return seed, 'skipped', {'gcc -O2': expected}
        results = {mode.name: self.wyc_result(mode, work, log) for mode in self.opts.modes}
        # A machine stalled by other work once ran out of time on a build of
        # half a second: what runs out of time is tried once more.
        for name, got in results.items():
            if 'timeout' in got:
                results[name] = self.wyc_result({m.name: m for m in self.opts.modes}[name], work, log)
        known = [m for m, r in results.items() if r == 'known fault']
        wrong = {m: r for m, r in results.items() if r not in (expected, 'known fault')}
        if not wrong:
            shutil.rmtree(work)
            return seed, 'known fault' if known else 'agree', {}
        # Slower is not wrong: an -O0 build of a program that gcc's -O2 runs
        # in a second may run out of time on a busy machine. (A build that
        # hangs twice is kept with the others set aside, to be looked at.)
        if all('timeout' in r for r in wrong.values()):
            return seed, 'slow', {'wyc ' + m: r for m, r in wrong.items()}
        refs = {REFERENCES[0][0]: expected}
        for name, words in REFERENCES[1:]:
            refs[name] = self.reference(words, work, log)
        details = dict(refs, **{'wyc ' + m: r for m, r in wrong.items()})
        with open(os.path.join(work, 'verdict.json'), 'w') as f:
            json.dump(details, f, indent=1)
        if len(set(refs.values())) != 1:
            return seed, 'unsure', details
        if all(r.startswith('did not build') for r in wrong.values()):
            return seed, 'build failure', details
        return seed, 'miscompile', details

    def campaign(self, seeds):
        started = time.monotonic()
        verdicts = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=self.opts.jobs) as pool:
            pending = set()
            queue = iter(seeds)
            timed_out = False
            while True:
                while not timed_out and len(pending) < self.opts.jobs:
                    if (self.opts.time_limit and
                            time.monotonic() - started > self.opts.time_limit):
                        timed_out = True
                        break
                    seed = next(queue, None)
                    if seed is None:
                        timed_out = True
                        break
                    pending.add(pool.submit(self.one, seed))
                if not pending:
                    break
                done, pending = concurrent.futures.wait(
                    pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    verdicts.append(future.result())
                    report_one(*verdicts[-1])
                    # A run cut short still says how far it came.
                    with open(os.path.join(self.opts.out, 'verdicts'), 'a') as f:
                        f.write('%d %s\n' % verdicts[-1][:2])
        return sorted(verdicts), time.monotonic() - started


def report_one(seed, verdict, details):
    if verdict in ('miscompile', 'build failure', 'unsure', 'slow'):
        print('seed %d: %s: %s' % (seed, verdict,
                                   ', '.join('%s %s' % kv for kv in details.items())),
              flush=True)


def seed_range(text):
    m = re.fullmatch(r'(\d+)-(\d+)', text)
    if not m:
        raise argparse.ArgumentTypeError('seeds are FIRST-LAST')
    return range(int(m.group(1)), int(m.group(2)) + 1)


INTERESTING = '''\
#!/bin/sh
# cvise keeps a change when this says yes: gcc and clang, at -O0 and -O2 and
# with the sanitizers, agree on the program, and wyc {mode} does not.
set -u
cc_run() {{ "$@" -w -I{include} program.c main.c -o ref >/dev/null 2>&1 && timeout {timeout} ./ref 2>/dev/null; }}
want=$(cc_run gcc -O0) || exit 1
[ -n "$want" ] || exit 1
[ "$(cc_run gcc -O2)" = "$want" ] || exit 1
[ "$(cc_run {clang} -O2)" = "$want" ] || exit 1
[ "$(cc_run {clang} -O0 -fsanitize=address,undefined -fno-sanitize-recover=all)" = "$want" ] || exit 1
rm -f prog lib.ta program.p main.p
{steps}
got=$(timeout {timeout} {runner} ./prog 2>/dev/null)
[ "$got" != "$want" ]
'''


def reduce(opts, seed, mode_name):
    """Reduces the kept program of seed, which mode miscompiles, with cvise;
    leaves it as OUT/SEED/reduced/program.c."""
    mode = {m.name: m for m in opts.modes}[mode_name]
    work = os.path.join(opts.out, str(seed))
    where = os.path.join(work, 'reduced')
    shutil.rmtree(where, ignore_errors=True)
    os.makedirs(where)
    for name in SOURCES:
        shutil.copy(os.path.join(work, name), where)
    env = ' '.join('%s=%s' % (k, shlex.quote(v)) for k, v in (('WYCDIR', opts.tree),))
    steps = '\n'.join('env %s %s >/dev/null 2>&1 || exit 1' % (
        env, shlex.join(Campaign(opts).wyc(step))) for step in mode.steps)
    script = os.path.join(where, 'interesting.sh')
    with open(script, 'w') as f:
        f.write(INTERESTING.format(mode=mode.name, include=CSMITH_INCLUDE, timeout=RUN_TIMEOUT,
                                   clang=CLANG, steps=steps, runner=mode.runner))
    os.chmod(script, 0o755)
    if subprocess.run([script], cwd=where).returncode != 0:
        print('seed %d, %s: the kept program does not show the fault' % (seed, mode.name))
        return 1
    done = subprocess.run(['cvise', '--n', str(opts.jobs), script, 'program.c'], cwd=where)
    print('reduced program: %s' % os.path.join(where, 'program.c'))
    return done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--driver', required=True, help='the build-tree driver')
    parser.add_argument('--tree', required=True, help='the tree of the host tool chain')
    parser.add_argument('--out', required=True, help='where the programs are built')
    parser.add_argument('--seeds', type=seed_range, default=seed_range('1-300'))
    parser.add_argument('--jobs', type=int, default=8)
    parser.add_argument('--csmith', default=' '.join(CSMITH_OPTIONS),
                        help='csmith\'s options (default: %(default)s)')
    parser.add_argument('--time-limit', type=float, default=0,
                        help='seconds after which no program is started (0: none)')
    parser.add_argument('--modes', metavar='MODE,...',
                        help='the modes to compare, by name, of those above and the portable archive '
                             'installed for each of %s: "-Yportable -Yaarch64" (default: all but these)'
                        % ', '.join(FOREIGN_ARCHS))
    parser.add_argument('--reduce', metavar='SEED:MODE',
                        help='reduce the kept program of SEED that MODE miscompiles')
    opts = parser.parse_args()
    opts.driver = os.path.abspath(opts.driver)
    opts.tree = os.path.abspath(opts.tree)
    opts.out = os.path.abspath(opts.out)
    if opts.modes:
        known = {m.name: m for m in MODES + tuple(foreign(a) for a in FOREIGN_ARCHS)}
        names = opts.modes.split(',')
        unknown = [n for n in names if n not in known]
        if unknown:
            parser.error('no mode %s (modes: %s)' % (', '.join(unknown), ', '.join(known)))
        opts.modes = tuple(known[n] for n in names)
    else:
        opts.modes = MODES
    if opts.reduce:
        seed, _, mode = opts.reduce.partition(':')
        return reduce(opts, int(seed), mode)

    os.makedirs(opts.out, exist_ok=True)
    if os.path.exists(os.path.join(opts.out, 'verdicts')):
        os.unlink(os.path.join(opts.out, 'verdicts'))
    verdicts, seconds = Campaign(opts).campaign(opts.seeds)
    counts = {}
    for _, verdict, _ in verdicts:
        counts[verdict] = counts.get(verdict, 0) + 1
    compared = sum(counts.get(v, 0)
                   for v in ('agree', 'miscompile', 'build failure', 'unsure', 'slow', 'known fault'))
    with open(os.path.join(opts.out, 'summary.json'), 'w') as f:
        json.dump({'seeds': '%d-%d' % (opts.seeds[0], opts.seeds[-1]), 'seconds': round(seconds),
                   'counts': counts, 'modes': [m.name for m in opts.modes],
                   'kept': {s: [v, d] for s, v, d in verdicts
                            if v in ('miscompile', 'build failure', 'unsure', 'slow')}},
                  f, indent=1)
    print('%d programs of seeds %d-%d in %.0f s: %d compared with gcc in %d modes (%s), '
          '%d miscompiled, %d failed to build, %d set aside where gcc and clang disagree; '
          '%d ran out of time in wyc alone; %d met a known fault; %d skipped (gcc\'s program '
          'did not finish); %d seeds not reached' % (
              len(verdicts), opts.seeds[0], opts.seeds[-1], seconds, compared, len(opts.modes),
              ', '.join(m.name for m in opts.modes), counts.get('miscompile', 0),
              counts.get('build failure', 0), counts.get('unsure', 0), counts.get('slow', 0),
              counts.get('known fault', 0), counts.get('skipped', 0),
              len(opts.seeds) - len(verdicts)))
    return 1 if counts.get('miscompile', 0) or counts.get('build failure', 0) else 0


if __name__ == '__main__':
    sys.exit(main())
