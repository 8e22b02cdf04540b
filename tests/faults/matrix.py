#!/usr/bin/env python3
"""The fault matrix: every tool the driver starts, and the driver's own
archive commands, under every fault that can befall them, each cell a real
run of the driver whose aftermath is checked.

Two suites: against the recording stand-in, which plays every tool and
injects the faults itself, and against the host tool chain, where
wyc-fault-inject stands in front of one real tool at a time (through an
environment that puts it before the tool's program) so that a real compile
happens around the fault.

The tools and the faults are data (TOOLS, FAULTS below): a tool that joins the
chain joins the matrix by one row. The run writes the matrix as Markdown to
OUT/reliability.md; --compare checks that the committed copy is that table,
and --write refreshes it.
"""
import argparse
import concurrent.futures
import ctypes
import dataclasses
import errno
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import textwrap
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                'standin'))
import installation  # noqa: E402

# A hung tool or a stuck driver must not hold the whole suite: every wait is
# bounded, generously, since CI runs this beside everything else and
# sanitized.
RUN_TIMEOUT = 90
READY_TIMEOUT = 60
HANG_SECONDS = 600
# The size at which the full disk is reached: every output of every tool and
# of the archive commands is longer.
FULL_BYTES = 16


@dataclasses.dataclass(frozen=True)
class Fault:
    id: str
    label: str
    # "fails": the command fails and the run goes on with the other files;
    # "stops": the run ends at once (a signal).
    outcome: str
    # What the driver says, without its name and final full stop; {cmd} is
    # the command as the driver started it.
    messages: tuple = ()
    tool: bool = True      # applies to a tool the driver starts
    builtin: bool = False  # applies to the driver's own archive commands
    hang: bool = False     # the driver is sent this signal while it waits
    signo: int = 0
    host_only: bool = False  # the stand-in cannot meet it


FAULTS = (
    Fault('exit1', 'exit 1', 'fails'),
    Fault('exit2', 'exit 2', 'fails'),
    Fault('segv', 'SIGSEGV', 'stops', ('Error: Caught signal 11 in {cmd}',), signo=11),
    Fault('kill', 'SIGKILL', 'stops', ('Error: Caught signal 9 in {cmd}',), signo=9),
    Fault('int', 'hang, SIGINT', 'stops', (), builtin=True, hang=True, signo=signal.SIGINT),
    Fault('term', 'hang, SIGTERM', 'stops', ('Error: Caught signal 15 in {cmd}',),
          builtin=True, hang=True, signo=signal.SIGTERM),
    Fault('nostart', 'cannot start', 'fails', ("Fatal: Can't execute {cmd}",)),
    Fault('readonly', 'unwritable directory', 'fails', builtin=True),
    Fault('full', 'full disk', 'fails', builtin=True),
    Fault('hostile', 'hostile archive', 'fails', tool=False, builtin=True),
    Fault('damaged', 'damaged capsule', 'fails', host_only=True),
)

# Every run compiling C gets a start-up file beside its temporary directory,
# so that "nothing left in temporary_dir" covers that file too.
STARTUP = ('-DWYC_FAULT',)


@dataclasses.dataclass(frozen=True)
class Tool:
    id: str
    name: str
    # The environment key that names the tool's program; a built-in command
    # has its builtin/ name instead.
    key: str = ''
    builtin: str = ''
    args: tuple = ()
    inputs: tuple = ()
    # Made before the faulted command, so kept whatever the fault.
    kept: tuple = ()
    # Kept as well when the run goes on after the fault.
    kept_if_failed: tuple = ()
    # Files kept after the faults named: ((fault ids, files), ...).
    kept_after: tuple = ()
    writes: bool = True
    # Built-in commands: the named input that a hang makes a FIFO, which the
    # command then waits on after the data given; the archive of the hostile
    # cell; what the driver says for each fault, where that is the command's
    # own message.
    fifo: str = ''
    fifo_data: bytes = b''
    # A file that is there, not empty, once the command has taken that data.
    fifo_taken: str = ''
    hostile: bytes = b''
    messages: tuple = ()
    # How the table names it, when not by its id.
    shown: str = ''
    # For a tool that reads capsules: the driver's words of a run that gives
    # it the capsules named, the last of which the cell damages.
    damaged: tuple = ()


TOOLS = (
    Tool('nuvc', 'producer', key='NUVC', args=STARTUP + ('-Pj', '-c', 'x.c'), inputs=('x.c',)),
    Tool('nuvcpp', 'preprocessor', key='NUVCPP', args=STARTUP + ('-P', 'x.c'), inputs=('x.c',)),
    Tool('nld', 'capsule linker', key='NLD', args=STARTUP + ('-Pjt', '-c', 'x.c'),
         inputs=('x.c',), kept=('x.j',), damaged=('-c', 'x.j')),
    Tool('merge', 'capsule merge', key='NLD', args=('-M', '-i', 'x.j', 'y.j'),
         inputs=('x.j', 'y.j'), shown='nld, -M', damaged=('-M', '-i', 'x.j', 'y.j')),
    # The installer writing the object itself, as on the host, and the kept
    # assembly file beside it.
    Tool('xlat386', 'installer', key='XLAT', args=STARTUP + ('--0AS', '-Pts', '-c', 'x.c'),
         inputs=('x.c',), kept=('x.t',), damaged=('-c', 'x.t')),
    Tool('as', 'assembler', key='AS', args=('-c', 'x.s'), inputs=('x.s',)),
    # One source, so that its object is a temporary file, which a failed
    # link saves into the work directory and a killed one does not.
    Tool('ld', 'linker', key='LD', args=STARTUP + ('-Pj', 'main.c', '-o', 'prog'),
         inputs=('main.c',), kept=('main.j',), kept_if_failed=('main.o',)),
    Tool('spec_binder', 'spec linker', key='SPEC_LINK',
         args=STARTUP + ('-ch', '-im', '-Pj', 'x.c', 'y.c'), inputs=('x.c', 'y.c'),
         kept=('x.j', 'y.j')),
    Tool('zel_o', 'error post-processor', key='ZEL', args=STARTUP + ('-Pje', '-c', 'x.c'),
         inputs=('x.c',), kept=('x.j',), writes=False),
    Tool('nnc', 'notation compiler', key='NNC', args=('--1TN', '-Pj', '-c', 'x.p'),
         inputs=('x.p',)),
    Tool('pl_nuv', 'PL_NUV compiler', key='PL_NUV', args=('--1PL', '-Pj', '-c', 'x.pl'),
         inputs=('x.pl',)),
    Tool('nview', 'pretty printer', key='NVIEW', args=STARTUP + ('-Pj', '-nview', 'x.c'),
         inputs=('x.c',), kept=('x.j',), damaged=('-nview', 'x.j')),
    # --0WA, not -w: the host environment's compatible -w is the producer's
    # word too, and only the driver's warning about the system compiler is
    # to be silenced here.
    Tool('cc', 'system C compiler', key='CC', args=STARTUP + ('--0WA', '-cc', '-c', 'x.c'),
         inputs=('x.c',)),
    Tool('build', 'archive build', builtin='build_archive',
         args=('-prod', 'x.j', 'y.j', '-o', 'lib.ta'), inputs=('x.j', 'y.j'), fifo='y.j',
         fifo_data=b'the start of a capsule',
         messages=(('readonly', ("Error: Can't open output archive, lib.ta",)),
                   ('full', ('Error: Write error in archive lib.ta',)))),
    # The members read whole before the fault stay, kept by -Pj; the one cut
    # short goes.
    Tool('split', 'archive split', builtin='split_archive', args=('-Pj', '-c', 'lib.ta'),
         inputs=('lib.ta',), fifo='lib.ta', fifo_data=b'!NUV\n+ 4 x.j\nabcd',
         fifo_taken='x.j', kept_after=((('int', 'term', 'hostile'), ('x.j',)),),
         # A member that climbs out of the work directory, then one cut short.
         hostile=b'!NUV\n+ 4 ../x.j\nabcd+ 1000 y.j\nshort',
         messages=(('readonly', ("Error: Can't open copy destination file, x.j",
                                 'Error: Read error in archive lib.ta')),
                   ('full', ('Error: Writing error when creating x.j',
                             'Error: Read error in archive lib.ta')),
                   ('hostile', ('Error: Reading error when creating y.j',
                                'Error: Read error in archive lib.ta')))),
)

# Cells that show a fault of the driver or of a tool: each is expected to
# fail exactly the checks named, until the fault is mended (a cell that then
# passes fails the run, so that its entry is taken out). Matched by suite
# ('' for both), tool and fault ids.
KNOWN = ()

# What each check means, in the order they are made; the legend of the table.
CHECKS = (
    ('ran', 'the fault was brought on: the tool was started (or the command was under way) '
            'and, on the host, the real tool did its work around the fault'),
    ('status', 'the driver exits with status 1'),
    ('message', "the driver says exactly what is specified for the fault (nothing for an exit "
                "status or an interrupt, \"Caught signal N in COMMAND\" for a signal, \"Can't "
                "execute COMMAND\" for a program that cannot be started, the archive command's "
                "own message), and a tool that cannot write, or that meets a damaged capsule, "
                "says why"),
    ('temporary', 'the run\'s -temp directory is empty afterwards: the run\'s temporary '
                  'directory and the start-up files beside it are gone'),
    ('outputs', 'the work directory holds the named inputs and the kept files and nothing else: '
                'the failed command\'s outputs are removed, the outputs of earlier commands '
                'that the run keeps are there, and nothing is written outside the work and '
                'temporary directories'),
    ('inputs', 'every named input is byte-identical afterwards'),
    ('processes', 'no process of the run is left once the driver has ended'),
    ('descriptors', 'only standard input, output and error are open in each tool'),
)

C_SOURCE = b'''\
/* A small unit with data, a function and a string, so that every
   intermediate file made from it is longer than the full disk allows. */
int counter = 42;
static const char greeting[] = "the fault matrix";

int next_count(int step)
{
    counter += step + (int)sizeof greeting;
    return counter;
}
'''

C_MAIN = b'''\
extern int next_count(int step);

int main(void)
{
    return next_count(1) == 0;
}
'''

PROGRAM = b'''\
static int twice(int n)
{
    return 2 * n;
}

int main(void)
{
    return twice(21) != 42;
}
'''

ASSEMBLY = b'''\
\t.text
\t.globl\tanswer
\t.type\tanswer, @function
answer:
\tmovl\t$42, %eax
\tret
\t.size\tanswer, .-answer
\t.section\t.note.GNU-stack,"",@progbits
'''

# A token definition, in the notation compiler's language. The PL_NUV source
# only has to be one for the stand-in: the host chain has no such compiler
# yet, and the one that comes will want a real source here.
NOTATION = b'( make_tokdec ~char variety )\n( make_tokdec ~signed_int variety )\n\n'
PL_SOURCE = b'PL_NUV source of the fault matrix\n'


class SetupError(Exception):
    pass


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, 'wb') as f:
        f.write(data)
    os.chmod(path, mode)


def clean_environment():
    """The caller's environment less everything that steers the driver or the
    stand-in, so that only what a cell sets reaches it."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith('WYC') and k not in ('TMPDIR', 'CFLAGS', 'LDFLAGS')}
    env['LC_ALL'] = 'C'
    return env


class Suite:
    """A tool chain behind the driver: where its tree is, how it brings a
    fault upon a tool, and what the driver then names as the command."""

    def __init__(self, name, title, opts, tree, env_name):
        self.name = name
        self.title = title
        self.opts = opts
        self.tree = tree
        self.env_name = env_name
        self.root = os.path.join(opts.out, name)
        self.fixtures = os.path.join(self.root, 'fixtures')
        self.not_a_program = os.path.join(self.root, 'not-a-program')
        self.programs = {}

    def driver_words(self):
        return [self.opts.driver, '-Y' + self.env_name]

    def driver_env(self):
        env = clean_environment()
        env['WYCDIR'] = self.tree
        return env

    def prepare(self):
        os.makedirs(self.fixtures)
        # A file that is there and no program: exec refuses it even for root.
        write(self.not_a_program, b'not a program\n', 0o644)
        self.probe()
        self.make_fixtures()

    def probe(self):
        """The program of each tool as the suite's environment names it."""
        keys = sorted({t.key for t in TOOLS if t.key})
        probe = os.path.join(self.root, 'probe.env')
        write(probe, ''.join('?%s "%s"\n' % (k, k) for k in keys).encode())
        done = subprocess.run(self.driver_words() + ['-Y' + probe], env=self.driver_env(),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=RUN_TIMEOUT)
        for line in done.stdout.splitlines():
            m = re.fullmatch(r'(\w+)="(.*)"', line)
            if m:
                self.programs[m.group(1)] = m.group(2).split()[0] if m.group(2) else ''
        missing = [k for k in keys if k not in self.programs]
        if missing:
            raise SetupError('%s: the driver named no program for %s:\n%s%s'
                             % (self.name, ', '.join(missing), done.stdout, done.stderr))

    def present(self, tool):
        if tool.builtin:
            return True
        program = self.programs[tool.key]
        return os.path.isfile(program) and os.access(program, os.X_OK)

    def make_fixtures(self):
        for name, data in (('x.c', C_SOURCE), ('y.c', C_MAIN), ('main.c', PROGRAM),
                           ('x.s', ASSEMBLY),
                           ('x.p', NOTATION), ('x.pl', PL_SOURCE)):
            write(os.path.join(self.fixtures, name), data)
        # Capsules and an archive of them, made by this suite's own producer.
        temp = os.path.join(self.root, 'fixtures-temp')
        os.makedirs(temp)
        for words in (['-i', 'x.c', 'y.c'], ['-prod', 'x.j', 'y.j', '-o', 'lib.ta'],
                      ['-Ft', 'x.c']):
            done = subprocess.run(self.driver_words() + ['-temp', temp] + words,
                                  cwd=self.fixtures, env=self.driver_env(),
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=RUN_TIMEOUT)
            if done.returncode != 0 or done.stderr:
                raise SetupError('%s: making the fixtures with %s failed (status %d):\n%s'
                                 % (self.name, ' '.join(words), done.returncode, done.stderr))

    def command(self, tool, fault):
        """What the driver will name as the faulted command."""
        if tool.builtin:
            return 'builtin/' + tool.builtin
        if fault.id == 'nostart':
            return self.not_a_program
        return self.faulted_program(tool)

    def inject(self, tool, fault, cell):
        """Environment lines and variables that bring FAULT upon TOOL."""
        raise NotImplementedError

    def ready(self, tool, cell):
        """Whether the hung tool is now waiting."""
        raise NotImplementedError


class StandinSuite(Suite):
    """Every tool is the recording stand-in, which injects the faults itself."""

    def __init__(self, opts):
        super().__init__('standin', 'Against the stand-in', opts,
                         os.path.join(opts.out, 'standin', 'tree'), 'standin')

    def prepare(self):
        roles = installation.make(self.tree, self.opts.standin)
        envdir = os.path.join(self.tree, 'lin_i386', 'env')
        write(os.path.join(envdir, 'standin'), ''.join(
            '+%s "%%s/%s"\n' % (r.key, r.path) for r in installation.outside_tree(roles)).encode())
        # The environments that capsule archives and the driver's modes read.
        for name in ('unix95', 'wyc_pp', 'wyc_diag', 'wyc_time', 'wsl'):
            write(os.path.join(envdir, name), b'# Nothing to add for the stand-in.\n')
        super().prepare()

    def faulted_program(self, tool):
        return self.programs[tool.key]

    def role(self, tool):
        return os.path.basename(self.programs[tool.key])

    def inject(self, tool, fault, cell):
        role = self.role(tool)
        env = {'WYC_STANDIN_LOG': cell.log, 'WYC_STANDIN_FDLOG': cell.fdlog}
        lines = []
        if fault.id in ('exit1', 'exit2'):
            env['WYC_STANDIN_FAIL'] = '%s=%s' % (role, fault.id[-1])
        elif fault.id in ('segv', 'kill'):
            env['WYC_STANDIN_SIGNAL'] = '%s=%d' % (role, fault.signo)
        elif fault.hang:
            env['WYC_STANDIN_HANG'] = '%s=%d' % (role, HANG_SECONDS)
        elif fault.id == 'nostart':
            lines.append('+%s "%s"' % (tool.key, self.not_a_program))
        elif fault.id == 'readonly':
            env['WYC_STANDIN_READONLY'] = role + '=1'
        elif fault.id == 'full':
            env['WYC_STANDIN_FSIZE'] = '%s=%d' % (role, FULL_BYTES)
        return lines, env

    def started(self, tool, cell):
        program = self.faulted_program(tool)
        try:
            log = read(cell.log).decode(errors='replace')
        except FileNotFoundError:
            return False
        return any(line == program or line.startswith(program + ' ')
                   for line in log.splitlines())

    def ready(self, tool, cell):
        try:
            log = read(cell.log).decode(errors='replace')
        except FileNotFoundError:
            return False
        return self.role(tool) + ': hanging' in log.splitlines()


class HostSuite(Suite):
    """The host tool chain, with wyc-fault-inject before one tool at a time."""

    def __init__(self, opts):
        super().__init__('host', 'Against the host tool chain', opts, opts.tree, 'host')

    def faulted_program(self, tool):
        return self.opts.inject

    def inject(self, tool, fault, cell):
        env = {'WYC_FAULT_FDLOG': cell.fdlog}
        if fault.id == 'nostart':
            return ['+%s "%s"' % (tool.key, self.not_a_program)], {}
        # Without WYC_FAULT the injector runs the tool as it is (the damaged
        # capsule is the cell's input), and says that it ran.
        lines = ['<%s "%s"' % (tool.key, self.opts.inject)]
        if fault.id in ('exit1', 'exit2'):
            env['WYC_FAULT'] = 'exit=' + fault.id[-1]
        elif fault.id in ('segv', 'kill'):
            env['WYC_FAULT'] = 'signal=%d' % fault.signo
        elif fault.hang:
            env['WYC_FAULT'] = 'hang'
            env['WYC_FAULT_READY'] = cell.ready_file
        elif fault.id == 'readonly':
            env['WYC_FAULT'] = 'readonly'
            env['WYC_FAULT_DIRS'] = cell.work + ':' + cell.temp
        elif fault.id == 'full':
            env['WYC_FAULT'] = 'fsize=%d' % FULL_BYTES
        return lines, env

    def started(self, tool, cell):
        return os.path.exists(cell.fdlog)

    def ready(self, tool, cell):
        return os.path.exists(cell.ready_file)


class Cell:
    def __init__(self, suite, tool, fault):
        self.suite = suite
        self.tool = tool
        self.fault = fault
        self.root = os.path.join(suite.root, 'cells', tool.id, fault.id)
        self.work = os.path.join(self.root, 'work')
        self.temp = os.path.join(self.root, 'temp')
        self.meta = os.path.join(self.root, 'meta')
        self.log = os.path.join(self.meta, 'log')
        self.fdlog = os.path.join(self.meta, 'fds')
        self.ready_file = os.path.join(self.meta, 'ready')
        self.failures = []
        self.seconds = 0.0
        damaged = fault.id == 'damaged'
        self.args = tool.damaged if damaged else tool.args
        self.inputs = tuple(w for w in tool.damaged if w.endswith(('.j', '.t'))) if damaged \
            else tool.inputs
        self.damaged = self.inputs[-1] if damaged else ''

    def fail(self, check, detail):
        # The table is compared across machines: no path of this build in it.
        opts = self.suite.opts
        for path, name in sorted(((opts.out, 'OUT'), (opts.inject, 'wyc-fault-inject'),
                                  (opts.standin, 'wyc-standin'), (opts.driver, 'wyc'),
                                  (opts.tree or opts.out, 'TREE')),
                                 key=lambda pair: -len(pair[0])):
            detail = detail.replace(path, name)
        self.failures.append((check, detail))


def can_mount(opts):
    """Whether the injector can make a directory read-only: it needs a
    mount namespace of its own, which only root may make."""
    scratch = os.path.join(opts.out, 'mount-probe')
    os.makedirs(scratch)
    done = subprocess.run([opts.inject, '/bin/true'], capture_output=True,
                          env=dict(clean_environment(), WYC_FAULT='readonly',
                                   WYC_FAULT_DIRS=scratch))
    return done.returncode == 0


def needs_mount(suite, tool, fault):
    return fault.id == 'readonly' and (tool.builtin or suite.name == 'host')


def applies(tool, fault, suite):
    if fault.host_only and suite.name != 'host':
        return False
    if fault.id == 'damaged':
        return bool(tool.damaged)
    if tool.builtin:
        return fault.builtin and (fault.id != 'hostile' or bool(tool.hostile))
    return fault.tool and (tool.writes or fault.id not in ('readonly', 'full'))


PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Takes in every process the cells leave behind: once a driver has
    ended, whatever it left running is a child of this process, so that the
    processes of a run are found among a few, not among all of /proc."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise SetupError('cannot take in orphaned processes: %s'
                         % os.strerror(ctypes.get_errno()))


def stat_of(pid):
    """The state, session and command of PID, or None once it is gone."""
    try:
        stat = read('/proc/%d/stat' % pid).decode(errors='replace')
    except OSError:
        return None
    fields = stat[stat.rfind(')') + 2:].split()
    return fields[0], int(fields[3]), stat[stat.find('(') + 1:stat.rfind(')')]


def children(pid):
    found = []
    try:
        tasks = os.listdir('/proc/%d/task' % pid)
    except OSError:
        return found
    for task in tasks:
        try:
            found += [int(p) for p in read('/proc/%d/task/%s/children' % (pid, task)).split()]
        except OSError:
            pass
    return found


def session_processes(sid):
    """The live processes of the session SID, as (pid, command) pairs; its
    dead ones that came to this process are reaped."""
    found = []
    todo = children(os.getpid())
    while todo:
        pid = todo.pop()
        stat = stat_of(pid)
        if stat is None:
            continue
        state, session, comm = stat
        todo += children(pid)
        if session != sid or pid == sid:
            continue
        if state == 'Z':
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass
        else:
            found.append((pid, comm))
    return found


def digest(path):
    st = os.lstat(path)
    if not os.path.isfile(path) or os.path.islink(path):
        return 'mode %o' % (st.st_mode & 0o170000)
    return hashlib.sha256(read(path)).hexdigest()


def listing(path):
    try:
        return sorted(os.listdir(path))
    except FileNotFoundError:
        return None


def shown(names):
    return ', '.join(names) if names else 'nothing'


def set_up(cell):
    tool, fault = cell.tool, cell.fault
    os.makedirs(cell.work)
    os.makedirs(cell.temp)
    os.makedirs(cell.meta)
    for name in cell.inputs:
        target = os.path.join(cell.work, name)
        if fault.hang and name == tool.fifo:
            os.mkfifo(target)
        elif fault.id == 'hostile' and name == 'lib.ta':
            write(target, tool.hostile)
        elif name == cell.damaged:
            # One bit changed in the middle, where the bitcode is.
            data = bytearray(read(os.path.join(cell.suite.fixtures, name)))
            data[len(data) // 2] ^= 0x10
            write(target, bytes(data))
        else:
            shutil.copyfile(os.path.join(cell.suite.fixtures, name), target)


def command_line(cell):
    suite, tool, fault = cell.suite, cell.tool, cell.fault
    words = suite.driver_words() + ['-temp', cell.temp]
    env = suite.driver_env()
    if tool.builtin:
        # The archive commands run inside the driver: the driver is the one
        # whose directory is unwritable or whose disk is full.
        if fault.id == 'readonly':
            env.update(WYC_FAULT='readonly', WYC_FAULT_DIRS=cell.work)
            words.insert(0, suite.opts.inject)
        elif fault.id == 'full':
            env['WYC_FAULT'] = 'fsize=%d' % FULL_BYTES
            words.insert(0, suite.opts.inject)
    else:
        lines, variables = suite.inject(tool, fault, cell)
        env.update(variables)
        if lines:
            faults_env = os.path.join(cell.meta, 'fault.env')
            write(faults_env, ''.join(line + '\n' for line in lines).encode())
            words.append('-Y' + faults_env)
    return words + list(cell.args), env


def fifo_writer(path):
    """A writer on the FIFO once the driver has opened it for reading: the
    driver then reads what is written, and waits for more."""
    try:
        return os.open(path, os.O_WRONLY | os.O_NONBLOCK)
    except OSError as e:
        if e.errno == errno.ENXIO:
            return None
        raise


def hang_then_signal(cell, proc):
    """Waits until the command hangs, then sends the fault's signal to the
    driver alone. Returns the FIFO writer to close after the run, if any."""
    deadline = time.monotonic() + READY_TIMEOUT
    writer = None
    while time.monotonic() < deadline and proc.poll() is None:
        if cell.tool.builtin:
            writer = fifo_writer(os.path.join(cell.work, cell.tool.fifo))
            if writer is not None:
                break
        elif cell.suite.ready(cell.tool, cell):
            break
        time.sleep(0.01)
    else:
        cell.fail('ran', 'the command never hung' if proc.poll() is None
                  else 'the driver ended before the command hung')
        return writer
    if cell.tool.builtin:
        os.write(writer, cell.tool.fifo_data)
        taken = os.path.join(cell.work, cell.tool.fifo_taken)
        while cell.tool.fifo_taken and not (os.path.exists(taken) and os.path.getsize(taken)):
            if time.monotonic() > deadline or proc.poll() is not None:
                cell.fail('ran', 'the command never took the data before the hang')
                return writer
            time.sleep(0.01)
        # Let the driver read what there is and wait for the rest.
        time.sleep(0.05)
    proc.send_signal(cell.fault.signo)
    return writer


def run_cell(cell):
    started = time.monotonic()
    try:
        run_in(cell)
    except (OSError, subprocess.SubprocessError) as e:
        cell.fail('ran', 'the cell could not be run: %s' % e)
    cell.seconds = time.monotonic() - started
    return cell


def kill_session(sid):
    try:
        os.killpg(sid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run_in(cell):
    set_up(cell)
    before = {name: digest(os.path.join(cell.work, name)) for name in cell.inputs}
    words, env = command_line(cell)
    proc = subprocess.Popen(words, cwd=cell.work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    writer = None
    try:
        if cell.fault.hang:
            writer = hang_then_signal(cell, proc)
        try:
            out, err = proc.communicate(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            kill_session(proc.pid)
            out, err = proc.communicate()
            cell.fail('status', 'the driver did not end within %d s' % RUN_TIMEOUT)
    finally:
        left = session_processes(proc.pid)
        if writer is not None:
            os.close(writer)
        if left:
            kill_session(proc.pid)
    err = err.decode(errors='replace')
    write(os.path.join(cell.meta, 'stdout'), out)
    write(os.path.join(cell.meta, 'stderr'), err.encode())
    check(cell, proc.returncode, err, before, left)


def check(cell, status, err, before, left):
    suite, tool, fault = cell.suite, cell.tool, cell.fault
    lines = err.splitlines()
    injector = [l for l in lines if l.startswith('wyc-fault-inject:')]
    if injector:
        cell.fail('ran', 'the injector: ' + '; '.join(l.split(': ', 1)[1] for l in injector))
    if not tool.builtin and fault.id != 'nostart' and not suite.started(tool, cell):
        cell.fail('ran', 'the tool was never started')

    if status != 1:
        cell.fail('status', 'status %s' % (status if status is not None and status >= 0
                                           else 'signal %d' % -status))

    own = dict(tool.messages).get(fault.id, fault.messages)
    cmd = suite.command(tool, fault)
    expected = ['wyc: %s.' % m.format(cmd=cmd) for m in own]
    said = [l for l in lines if l.startswith('wyc: ')]
    if said != expected:
        cell.fail('message', 'said %s, not %s' % (
            ' / '.join(said) or 'nothing', ' / '.join(expected) or 'nothing'))
    if not tool.builtin and fault.id in ('readonly', 'full'):
        if not [l for l in lines if not l.startswith(('wyc: ', 'wyc-fault-inject:'))]:
            cell.fail('message', 'the tool did not say why it failed')
    if fault.id == 'damaged' and not any(
            re.search(r': error: %s is a damaged capsule: ' % re.escape(cell.damaged), l)
            for l in lines):
        cell.fail('message', 'the tool did not say that %s is a damaged capsule' % cell.damaged)

    temp = listing(cell.temp)
    if temp:
        cell.fail('temporary', 'left in temporary_dir: ' +
                  shown([re.sub(r'^(wyc|ts|te|td).*', r'\1…', n) for n in temp]))

    kept = set() if fault.id == 'damaged' else \
        set(tool.kept) | (set(tool.kept_if_failed) if fault.outcome == 'fails' else set())
    for faults, files in tool.kept_after:
        if fault.id in faults:
            kept |= set(files)
    want = set(cell.inputs) | kept
    have = set(listing(cell.work))
    if have - want:
        cell.fail('outputs', 'left in the work directory: ' + shown(sorted(have - want)))
    if kept - have:
        cell.fail('outputs', 'not kept: ' + shown(sorted(kept - have)))
    outside = set(listing(cell.root)) - {'work', 'temp', 'meta'}
    if outside:
        cell.fail('outputs', 'written outside the work directory: ' + shown(sorted(outside)))

    changed = [n for n in cell.inputs
               if not os.path.lexists(os.path.join(cell.work, n))
               or digest(os.path.join(cell.work, n)) != before[n]]
    if changed:
        cell.fail('inputs', 'changed: ' + shown(changed))

    if left:
        cell.fail('processes', 'still running: ' + shown(sorted({c for _, c in left})))

    if os.path.exists(cell.fdlog):
        leaks = sorted({l for l in read(cell.fdlog).decode().splitlines()
                        if l.split(':', 1)[1].split() != ['0', '1', '2']})
        if leaks:
            cell.fail('descriptors', 'open in tools: ' + ' / '.join(leaks))


def known_entry(cell):
    for entry in KNOWN:
        if (entry['suite'] in ('', cell.suite.name) and cell.tool.id in entry['tools']
                and cell.fault.id in entry['faults']):
            return entry['checks'], entry['reason']
    return None


def verdict(cell):
    """'pass', 'known' or 'unexpected', and the reason of a known fault."""
    failed = tuple(sorted({c for c, _ in cell.failures}))
    entry = known_entry(cell)
    if entry is None:
        return ('pass', None) if not failed else ('unexpected', None)
    checks, reason = entry
    if failed == tuple(sorted(checks)):
        return 'known', reason
    return 'unexpected', reason


# The text of docs/reliability.md before its tables, a paragraph an item (an
# item indented by four blanks is a command, left as it is).
PROSE = (
    'Generated by `tests/faults/matrix.py` (CTest test `faults`); the test `faults_doc` '
    'checks that this file is the table the last run made. After a change that moves a '
    'cell, refresh it with',
    '    cmake --build build --target reliability_doc',
    'Each cell is one run of the driver in a directory of its own, with a `-temp` directory '
    'of its own, in which one tool (or one of the driver\'s archive commands) meets one '
    'fault. Against the stand-in, the stand-in plays every tool and injects the fault '
    'itself. Against the host tool chain, an environment line `<KEY "wyc-fault-inject"` '
    'puts the injector in front of the real tool\'s words; it runs the real tool and then '
    'brings the fault on, so that a real compile happens around it. The archive commands '
    'run inside the driver, so for them the driver itself is put in an unwritable '
    'directory or under a full disk.',
    'The faults: the tool exits with status 1 or 2 after writing its outputs; it dies of '
    'SIGSEGV or SIGKILL after writing them; it hangs after writing them and the driver is '
    'sent SIGINT or SIGTERM (an archive command hangs reading a FIFO that stops giving '
    'data part-way); its program is a file that cannot be executed; its output directories are '
    'read-only to it (a private read-only bind mount: the write fails with EROFS, even for '
    'root); its disk is full (a file-size limit of {full} bytes: a write past it fails and '
    'leaves the file cut); an archive to split is malformed and names a member outside the '
    'work directory; a capsule that the tool reads is damaged (one bit changed in the middle '
    'of a capsule named on the command line; the stand-in reads no capsule, so only the host '
    'tools meet it).',
    'Every cell leaves its files in the build tree, under '
    '`build/tests/faults/SUITE/cells/TOOL/FAULT/` (`work/`, `temp/`, and `meta/` with the '
    'driver\'s output, the tools\' log and their descriptors). A few cells run alone with '
    '`--only SUITE/TOOL/FAULT` (each part a regular expression) added to the command that '
    '`ctest -V -R \'^faults$\'` shows.',
    '## Legend',
    '`✓`: every check below passed. `✗ N`: a known fault of the driver or of a tool, note N '
    'below; the cell is expected to fail exactly those checks until it is mended. `—`: the '
    'fault does not apply (a tool that writes no file cannot find its directory unwritable; '
    'the driver\'s own commands are not programs; only a tool that reads capsules meets a '
    'damaged one). `○`: the tool chain has no such tool '
    'yet; its row fills in when the tool is built.',
)


# The text after the tables: the differential test of random programs, and
# what it found.
RANDOM_PROGRAMS = (
    '## Random programs',
    '`tests/random/differential.py` (CTest test `random`) builds the programs that csmith '
    'makes from seeds 1 to 300, as many as two minutes allow, with gcc and with the driver '
    'in every mode: `-Wt,-O0`, the default `-O2`, `-g`, `-M`, `-MA`, `-prod` and back '
    '(the program built from its archive), `-nview` and back through `nnc`, and '
    '`-Yportable`, from the sources and from a portable archive (installed for this machine; '
    'the offline campaign below came before it). Each is a program of two units, so '
    'that the merges merge. Every program prints a checksum of its state; a checksum other '
    'than gcc\'s, where gcc and clang agree at `-O0` and `-O2`, is a miscompile, kept with '
    'its commands under `build/tests/random/SEED/` and reduced with `differential.py '
    '--reduce SEED:MODE` (cvise). Where gcc and clang disagree the program is set aside, '
    'as is one that only runs out of time when wyc builds it. '
    '`sh scripts/random_campaign.sh FIRST LAST` runs a long campaign offline.',
    'Miscompiles found so far, with their reduced programs: none. Besides seeds 1 to 300 in '
    'CI, a campaign offline made 15,552 programs (seeds 1000 to 12578 with the test\'s csmith '
    'options, 200000 to 203975 with csmith\'s own, larger programs): 13,879 printed gcc\'s '
    'checksum in every mode, 1,662 were skipped (gcc\'s own program ran too long), and 11 '
    'were set aside, having run out of time at -O0 as gcc\'s -O0 build did, or while the '
    'machine was stalled by other work (built again, they printed gcc\'s checksum).',
    'A fault mended: with `-Yportable` the capsule linker refused 11 of the programs of '
    'seeds 1 to 300 ("struct.S0 is laid out otherwise on x86_64-pc-linux-gnu: the capsule '
    'is not portable to it"), whose structs of bit-fields the producer stored in integers of '
    '72 to 160 bits, aligned on 4 bytes under clang\'s own layout of the portable target and '
    'on 8 or 16 on the targets; the producer now gives the portable target the targets\' '
    'integer alignments. `--modes` picks modes by name, among them the portable archive '
    'installed for aarch64 and for riscv64 and run under qemu-user (`"-Yportable -Yaarch64"`, '
    '`"-Yportable -Yriscv64"`). In the portable modes, 4,204 programs (seeds 1 to 300 '
    'and 1000 to 4999 with the test\'s options, 200000 to 200400 with csmith\'s own) printed '
    'gcc\'s checksum on the three targets; 497 were skipped (gcc\'s own program ran too long).',
)


def markdown(suites, results, absent):
    """The whole of docs/reliability.md."""
    notes = []
    out = ['# Reliability: the fault matrix', '']
    for paragraph in PROSE:
        if paragraph.startswith('    '):
            out += [paragraph, '']
        else:
            out += textwrap.wrap(paragraph.format(full=FULL_BYTES), 88) + ['']
    out += ['Checked in every cell:', '']
    for name, text in CHECKS:
        out += textwrap.wrap('- %s: %s.' % (name, text), 88, subsequent_indent='  ')
    out.append('')
    for suite in suites:
        out += ['## ' + suite.title, '']
        out.append('| tool | ' + ' | '.join(f.label for f in FAULTS) + ' |')
        out.append('|---|' + '---|' * len(FAULTS))
        for tool in TOOLS:
            name = '%s (`%s`)' % (tool.name, tool.shown or (
                'builtin/' + tool.builtin if tool.builtin else tool.id))
            marks = []
            for fault in FAULTS:
                key = (suite.name, tool.id, fault.id)
                if not applies(tool, fault, suite):
                    marks.append('—')
                elif (suite.name, tool.id) in absent:
                    marks.append('○')
                elif key not in results:
                    marks.append('·')  # left out of a partial run
                else:
                    cell = results[key]
                    state, reason = verdict(cell)
                    if state == 'pass':
                        marks.append('✓')
                    else:
                        text = reason or 'not yet known'
                        if text not in [n[0] for n in notes]:
                            notes.append((text, []))
                        index = [n[0] for n in notes].index(text)
                        notes[index][1].append(cell)
                        marks.append('✗ %d' % (index + 1) if state == 'known'
                                     else '✗ %d (unexpected)' % (index + 1))
            out.append('| %s | %s |' % (name, ' | '.join(marks)))
        out.append('')
    out += ['## Known faults', '']
    if not notes:
        out += ['None.', '']
    for i, (reason, cells) in enumerate(notes, 1):
        out += textwrap.wrap('%d. %s' % (i, reason), 88, subsequent_indent='   ')
        for cell in cells:
            out.append('   - %s, %s, %s: %s' % (
                cell.suite.name, cell.tool.name, cell.fault.label,
                '; '.join('%s: %s' % f for f in cell.failures)))
        out.append('')
    for paragraph in RANDOM_PROGRAMS:
        out += textwrap.wrap(paragraph, 88) + ['']
    return '\n'.join(out)


def compare(generated, committed):
    if not os.path.exists(generated):
        print('%s was not made: the matrix ran without the host tool chain, so the '
              'committed table cannot be compared' % generated)
        return 77
    if read(generated) == read(committed):
        print('%s is the table of the last run' % committed)
        return 0
    done = subprocess.run(['diff', '-u', committed, generated], capture_output=True, text=True)
    print(done.stdout)
    print('%s is not the table of the last run; refresh it with '
          'cmake --build build --target reliability_doc' % committed)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--driver', help='the build-tree driver')
    parser.add_argument('--standin', help='the recording stand-in')
    parser.add_argument('--inject', help='wyc-fault-inject')
    parser.add_argument('--tree', help='the host tool chain\'s tree (omit to skip that suite)')
    parser.add_argument('--out', help='where the cells run and the table is written')
    parser.add_argument('--write', help='also copy the table here')
    parser.add_argument('--jobs', type=int, default=0, help='cells run at once')
    parser.add_argument('--only', default='', help='SUITE/TOOL/FAULT, each part a regex')
    parser.add_argument('--compare', nargs=2, metavar=('GENERATED', 'COMMITTED'),
                        help='only compare the generated table with the committed one')
    opts = parser.parse_args()
    if opts.compare:
        return compare(*opts.compare)
    for name in ('driver', 'standin', 'inject', 'out'):
        if not getattr(opts, name):
            parser.error('--%s is needed' % name)
    for name in ('driver', 'standin', 'inject'):
        setattr(opts, name, os.path.abspath(getattr(opts, name)))
    opts.out = os.path.abspath(opts.out)
    if opts.tree:
        opts.tree = os.path.abspath(opts.tree)

    shutil.rmtree(opts.out, ignore_errors=True)
    os.makedirs(opts.out)
    suites = [StandinSuite(opts)] + ([HostSuite(opts)] if opts.tree else [])
    try:
        become_subreaper()
        for suite in suites:
            suite.prepare()
    except (SetupError, subprocess.TimeoutExpired) as e:
        print('matrix: %s' % e, file=sys.stderr)
        return 1

    only = (opts.only.split('/') + ['', '', ''])[:3]
    mounts = can_mount(opts)
    if not mounts:
        print('matrix: no mount namespace to be had (not root?): the cells of an unwritable '
              'directory that need one are left out', file=sys.stderr)
    cells, absent = [], set()
    for suite in suites:
        for tool in TOOLS:
            if not suite.present(tool):
                absent.add((suite.name, tool.id))
                continue
            for fault in FAULTS:
                if applies(tool, fault, suite) and all(
                        re.search(p, v) for p, v in zip(only, (suite.name, tool.id, fault.id))):
                    if mounts or not needs_mount(suite, tool, fault):
                        cells.append(Cell(suite, tool, fault))

    jobs = opts.jobs or min(8, max(4, os.cpu_count() or 2))
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        done = list(pool.map(run_cell, cells))
    seconds = time.monotonic() - started
    results = {(c.suite.name, c.tool.id, c.fault.id): c for c in done}

    counts = {'pass': 0, 'known': 0, 'unexpected': 0}
    for cell in done:
        state, _ = verdict(cell)
        counts[state] += 1
        if state == 'unexpected':
            print('UNEXPECTED %s/%s/%s (in %s):' % (cell.suite.name, cell.tool.id, cell.fault.id,
                                                   cell.root))
            for check_name, detail in cell.failures or [('-', 'passed, yet listed as known')]:
                print('    %s: %s' % (check_name, detail))
    with open(os.path.join(opts.out, 'results.json'), 'w') as f:
        json.dump({'/'.join(k): {'verdict': verdict(c)[0], 'failures': c.failures,
                                 'seconds': round(c.seconds, 3)}
                   for k, c in sorted(results.items())}, f, indent=1)

    complete = opts.tree and not opts.only and mounts
    table = markdown(suites, results, absent)
    target = os.path.join(opts.out, 'reliability.md' if complete else 'reliability-partial.md')
    write(target, table.encode() + b'\n')
    if opts.write:
        if not complete:
            print('matrix: only a run of both whole suites writes the committed table',
                  file=sys.stderr)
            return 1
        shutil.copyfile(target, opts.write)
    print('matrix: %d cells in %.1f s (%d jobs): %d passed, %d known faults, %d unexpected; '
          'table in %s' % (len(done), seconds, jobs, counts['pass'], counts['known'],
                           counts['unexpected'], target))
    print('%d passed, %d failed' % (counts['pass'] + counts['known'], counts['unexpected']))
    return 1 if counts['unexpected'] else 0


if __name__ == '__main__':
    sys.exit(main())
