#!/usr/bin/env python3
"""Writes the environments that name this machine's own tools: "host" (the
system assembler, linker and C compiler as this machine's C compiler uses
them, and the compatible options of gcc and clang switched on), "Goption"
(the same linker making a shared object, for -G), "wyc_prof" (the link of a
profiled program, for -p), and the environments that the compatible options
read once all options are known:

  link/<mode>          the link as the system C compiler makes it for every
                       combination of -shared, -pie, -no-pie, -static-pie,
                       -static, -nostartfiles, -nodefaultlibs, -rdynamic and
                       -pthread (named by the words, as link/shared,static)
  fuse-ld/<name>       the linker that -fuse-ld=<name> names
  sanitize/<name>      the run-time family of one -fsanitize= name
  sanitize-rt/<fams>   the run-time libraries of a combination of families,
  sanitize-rt-shared/  in a program or in a shared object
  runtime/<name>       coverage, profile and openmp run-time libraries

The system C compiler is asked how it links (its -### output); its linker
line gives the linker's fixed options, the start files, the library
directories, the libraries and the end files. The sanitizers', coverage's
and OpenMP's run-time libraries are clang's, as the producer's
instrumentation is: they are what clang's link line holds beyond its plain
one. Nothing of one machine is written into the tree by hand.
"""
import argparse
import concurrent.futures
import difflib
import itertools
import os
import shlex
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    sys.exit("make_host_env.py: " + message)


def run(cmd, env):
    try:
        done = subprocess.run(cmd, capture_output=True, text=True, env=env, check=False)
    except OSError as e:
        fail("cannot run %s: %s" % (cmd[0], e.strerror))
    return done


def find_program(cc, name, env, required=True):
    """The program the compiler would run for name, as an absolute path."""
    out = run([cc, '-print-prog-name=' + name], env).stdout.strip() or name
    path = out if os.path.isabs(out) else shutil.which(out)
    if not path or not os.access(path, os.X_OK):
        if required:
            fail("the system C compiler names %s for %s, which is not a program here" % (out, name))
        return None
    return os.path.normpath(path)


class Prober:
    """Asks a compiler for its link line (-###) with a probe object, which
    clang wants to exist; the probe's place is marked None."""

    def __init__(self, compiler, env, work, leading=()):
        self.compiler = compiler
        self.leading = list(leading)  # words before every probe's (another target's)
        self.env = env
        self.probe = os.path.join(work, 'probe.o')
        self.out = os.path.join(work, 'probe')
        open(self.probe, 'w').close()

    def line(self, how=(), required=True):
        done = run([self.compiler, '-###'] + self.leading + list(how) + [self.probe, '-o', self.out], self.env)
        args = None
        if done.returncode == 0:
            for line in done.stderr.splitlines():
                words = shlex.split(line)
                if self.probe in words and '-o' in words and not words[0].endswith(('cc1', 'as')):
                    args = words[1:]
                    break
        if args is None:
            if required:
                fail("%s -### %s shows no link command:\n%s" % (self.compiler, ' '.join(how), done.stderr))
            return None
        kept = []
        i = 0
        while i < len(args):
            a = args[i]
            if a == '-o' or a == '-plugin':  # the output; the compiler's own link-time optimiser
                i += 2
                continue
            if a.startswith('-plugin-opt=') or a.startswith('-fresolution'):
                i += 1
                continue
            kept.append(None if a == self.probe else normal(a))
            i += 1
        return kept


def link_line(cc, env, how=()):
    """The linker's arguments of cc's link with how, the probe object's place
    marked None (make_cross_env.py asks clang for other targets' links so)."""
    with tempfile.TemporaryDirectory() as work:
        return Prober(cc, env, work).line(how)


def normal(word):
    """Absolute paths as the shortest spelling of the same file."""
    if word.startswith('-L') and len(word) > 2:
        return '-L' + os.path.normpath(word[2:])
    if os.path.isabs(word):
        return os.path.normpath(word)
    return word


def split(args):
    """Linker options, start files, library directories, what ends the link."""
    at = args.index(None)
    before, after = args[:at], args[at + 1:]
    options, starts, dirs = [], [], []
    takes_value = {'-m', '-dynamic-linker', '-z', '-soname', '-rpath', '-T'}
    i = 0
    while i < len(before):
        a = before[i]
        if a in takes_value and i + 1 < len(before):
            options += [a, before[i + 1]]
            i += 2
            continue
        if a.startswith('-L'):
            dirs.append(normal(a))
        elif a.startswith('-'):
            options.append(a)
        else:
            starts.append(normal(a))
        i += 1
    ends = [normal(a) for a in after]
    # A library directory the compiler names but this machine lacks is noise
    # from its configuration (a stale LIBRARY_PATH, say).
    dirs = [d for d in dirs if os.path.isdir(d[2:])]
    dirs = list(dict.fromkeys(dirs))
    for f in starts + [e for e in ends if not e.startswith('-')]:
        if not os.path.isfile(f):
            fail("the system C compiler links with %s, which does not exist" % f)
    return options, starts, dirs, ends


def added(plain, more):
    """The words of more that plain lacks, before the probe and after it."""
    def inserted(a, b):
        words = []
        for tag, _, _, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
            if tag in ('insert', 'replace'):
                words += b[j1:j2]
        return words
    pa, pm = plain.index(None), more.index(None)
    return inserted(plain[:pa], more[:pm]), inserted(plain[pa + 1:], more[pm + 1:])


def quote(value):
    return '"' + value.replace('\\', '\\\\').replace('"', '\\"') + '"'


def link_lines(options, starts, dirs, ends):
    return [
        '# Start files before the objects and libraries of the command line; the',
        '# libraries and end files of the C library after them, in the order the',
        '# system compiler gives.',
        '+CRT0 ' + quote(' '.join(starts)),
        '+CRT1 ""',
        '+CRTN ""',
        '+SYS_LINK ' + quote(' '.join(dirs)),
        '+SYS_LIB ""',
        '+SYS_LIBC ' + quote(' '.join(ends)),
        '',
    ]


def mode_lines(ld, args, keep_dir=None):
    """The link of a link mode: the linker alone, its fixed options before the
    start files, so that the words of -Wl, and -Xlinker, which stand among
    the objects, come after them as they do in the system compiler's link.
    keep_dir chooses the library directories (another target's)."""
    options, starts, dirs, ends = split(args)
    dirs = [d for d in dirs if not keep_dir or keep_dir(d)]
    return ['# The linker; its fixed options go before the start files.',
            '+LD ' + quote(ld)] + link_lines(options, options + starts, dirs, ends)


def write(path, lines):
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'w') as f:
        f.write('\n'.join(lines))
    os.replace(tmp, path)


# The words of the link modes: one of the kinds (gcc lets the last of them
# win), and any of the others, in the order of the environments' names.
LINK_KINDS = ['', 'shared', 'pie', 'no-pie', 'static-pie']
LINK_WORDS = ['static', 'nostartfiles', 'nodefaultlibs', 'rdynamic', 'pthread']

# The names -fsanitize= takes for C, the major ones first: a name's run-time
# family is the first name whose run-time libraries are the same.
SANITIZERS = [
    'address', 'undefined', 'thread', 'leak', 'memory', 'hwaddress', 'dataflow', 'safe-stack',
    'fuzzer', 'fuzzer-no-link', 'scudo', 'kernel-address', 'local-bounds', 'integer',
    'nullability', 'implicit-conversion', 'alignment', 'bool', 'builtin', 'bounds', 'enum',
    'float-cast-overflow', 'float-divide-by-zero', 'function', 'integer-divide-by-zero',
    'implicit-integer-sign-change', 'implicit-signed-integer-truncation',
    'implicit-unsigned-integer-truncation', 'nonnull-attribute', 'null', 'nullability-arg',
    'nullability-assign', 'nullability-return', 'object-size', 'pointer-overflow', 'return',
    'returns-nonnull-attribute', 'shift', 'shift-base', 'shift-exponent',
    'signed-integer-overflow', 'unreachable', 'unsigned-integer-overflow',
    'unsigned-shift-base', 'vla-bound',
]

# Run-time libraries that the compatible options name, with clang's words.
RUNTIMES = {
    'coverage': ['--coverage'],
    'profile': ['-fprofile-generate'],
    'openmp': ['-fopenmp'],
}


def runtime_lines(pre, post):
    lines = ['# The run-time library words: before the objects of the command line',
             '# and after them, as clang links them.']
    if pre:
        lines.append('>CRT1 ' + quote(' '.join(pre)))
    if post:
        lines.append('>SYS_LIB ' + quote(' '.join(post)))
    return lines + ['']


def write_link_modes(out, gcc, ld, head, sub='link', keep_dir=None):
    """Every combination of the link modes, as the system compiler links it,
    into out/sub. Another target's go into a directory of their own, with
    keep_dir choosing its library directories, and without the modes whose
    files its packages lack (riscv64's static-pie)."""
    combos = []
    for kind in LINK_KINDS:
        for n in range(len(LINK_WORDS) + 1):
            for words in itertools.combinations(LINK_WORDS, n):
                if kind or words:
                    combos.append(([kind] if kind else []) + list(words))
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        lines = list(pool.map(lambda c: gcc.line(['-' + w for w in c], required=False), combos))
    for words, line in zip(combos, lines):
        if line is None:
            continue  # a combination this compiler refuses
        try:
            body = mode_lines(ld, line, keep_dir)
        except SystemExit:
            if sub == 'link':
                raise
            continue
        name = ','.join(words)
        write(os.path.join(out, sub, name), head(sub + '/' + name,
              'the link of %s' % ' '.join('-' + w for w in words), gcc.compiler) + body)


def write_linkers(out, cc, env, head):
    for name in ('bfd', 'gold', 'lld', 'mold'):
        path = find_program(cc, 'ld.' + name, env, required=False)
        if path:
            write(os.path.join(out, 'fuse-ld', name),
                  head('fuse-ld/' + name, '-fuse-ld=%s: the linker %s' % (name, path), cc) +
                  ['+LD ' + quote(path), ''])


def write_runtimes(out, clang, head):
    """The sanitizers' families and their libraries, and the other run-times."""
    plain = {kind: clang.line(how) for kind, how in (('', []), ('shared', ['-shared']))}
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        lines = list(pool.map(lambda s: clang.line(['-fsanitize=' + s], required=False), SANITIZERS))
    families = {}  # signature -> family
    for name, line in zip(SANITIZERS, lines):
        if line is None:
            continue
        pre, post = added(plain[''], line)
        family = families.setdefault((tuple(pre), tuple(post)), name) if pre or post else None
        body = ['>SANITIZER_RT ' + quote(family), ''] if family else ['# No run-time library.', '']
        write(os.path.join(out, 'sanitize', name),
              head('sanitize/' + name, '-fsanitize=%s: its run-time family' % name, clang.compiler) + body)
    names = sorted(families.values())
    combos = [list(c) for n in (1, 2) for c in itertools.combinations(names, n)]
    jobs = [(kind, c) for kind in ('', 'shared') for c in combos]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        lines = list(pool.map(lambda j: clang.line((['-shared'] if j[0] else []) +
                                                   ['-fsanitize=' + ','.join(j[1])], required=False), jobs))
    for (kind, combo), line in zip(jobs, lines):
        if line is None:
            continue  # sanitizers that do not go together
        sub = 'sanitize-rt-shared' if kind else 'sanitize-rt'
        name = ','.join(combo)
        write(os.path.join(out, sub, name),
              head(sub + '/' + name, 'the run-time libraries of -fsanitize=%s in %s' %
                   (name, 'a shared object' if kind else 'a program'), clang.compiler) +
              runtime_lines(*added(plain[kind], line)))
    for name, how in RUNTIMES.items():
        line = clang.line(how, required=False)
        if line is not None:
            write(os.path.join(out, 'runtime', name),
                  head('runtime/' + name, 'the run-time library of %s' % ' '.join(how), clang.compiler) +
                  runtime_lines(*added(plain[''], line)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cc', default='cc', help='the system C compiler')
    parser.add_argument('--clang', help="clang, whose run-time libraries the producer's code uses")
    parser.add_argument('--producer-version', default='', help="the producer's clang version")
    parser.add_argument('--dir', required=True, help='the directory of the environments')
    opts = parser.parse_args()

    cc = shutil.which(opts.cc)
    if not cc:
        fail("no system C compiler %s on PATH" % opts.cc)
    env = dict(os.environ, LC_ALL='C')
    for var in ('LIBRARY_PATH', 'GCC_EXEC_PREFIX', 'COMPILER_PATH'):
        env.pop(var, None)
    ld = find_program(cc, 'ld', env)
    assembler = find_program(cc, 'as', env)
    machine = run([cc, '-dumpmachine'], env).stdout.strip()
    multiarch = run([cc, '-print-multiarch'], env).stdout.strip()

    def head(name, what, source):
        return ['# %s: %s.' % (name, what),
                '# Made when the tree was built, from what %s said of its links.' % source, '']

    # The generated subdirectories are made afresh: a linker or a run-time
    # library gone since the last build leaves no environment behind.
    for sub in ('link', 'fuse-ld', 'sanitize', 'sanitize-rt', 'sanitize-rt-shared', 'runtime'):
        shutil.rmtree(os.path.join(opts.dir, sub), ignore_errors=True)

    with tempfile.TemporaryDirectory() as work:
        gcc = Prober(cc, env, work)

        def environment(name, how, head_lines, settings):
            """An environment linking as the system compiler does with how."""
            write(os.path.join(opts.dir, name), head_lines + [''] + settings + [''] +
                  mode_lines(ld, gcc.line(how)))

        environment('host', [], [
            '# host: the tool chain of this machine behind wyc.',
            '#',
            '# The producer, capsule linker and installer of this tree, with the',
            '# system assembler and linker as the system C compiler (%s) uses them.' % cc,
            '# Made when the tree was built, from what that compiler said of its own',
            '# link; build the tree again after changing the system compiler.',
        ], [
            "# gcc's and clang's options, with their meaning; what the queries",
            '# (-dumpversion, -dumpmachine, -print-multiarch) answer.',
            '+COMPAT "1"',
            '+COMPAT_VERSION ' + quote(opts.producer_version),
            '+COMPAT_MACHINE ' + quote(machine),
            '+COMPAT_MULTIARCH ' + quote(multiarch),
            '',
            '# As with cc, a source is compiled at -O0 unless the command line asks',
            '# for a level (its -O words come after this one). The capsule records',
            '# its level, and the installer, given none, installs it at that level.',
            '+FLAG_NUVC "-O0"',
            '',
            '# Debugging information of -g is DWARF 4 unless -gdwarf-N asks for',
            "# another version: clang's DWARF 5 uses forms that the debuggers and",
            "# memory checkers of many systems cannot read yet. This turns no -g on.",
            '+FLAG_NUVC "-fdebug-default-version=4"',
            '',
            '# The installer writes objects itself (its -c): no assembly text and no',
            '# assembler run in between.',
            '+FLAG "--0AS"',
            '+FLAG_XLAT "-c"',
            '',
            '+AS ' + quote(assembler),
            '+CC ' + quote(cc),
            '+NNC "%s/lin_i386/bin/nnc"',
        ])
        environment('Goption', ['-shared'], [
            '# Goption: read by -G, which makes a shared object of the objects and',
            '# libraries of the command line instead of a program (name it with -o).',
            '# Made when the tree was built, from how the system C compiler (%s)' % cc,
            '# links a shared object.',
        ], [
            '# Code that may be loaded at any address and whose externals another',
            '# object may take the place of.',
            '+FLAG "-fPIC"',
        ])
        environment('wyc_prof', ['-pg'], [
            '# wyc_prof: read by -p, which builds a program that writes a profile of',
            '# its run (gmon.out) for gprof. Made when the tree was built, from how the',
            '# system C compiler (%s) links with -pg.' % cc,
        ], [
            '# The producer makes every function count its calls (its flag',
            '# -fprofile-calls, which also keeps the frame pointer the counting',
            '# routine walks); the start files of a profiled link start and write',
            '# the profile. With -cc the system compiler does both itself.',
            '+FLAG_NUVC "-fprofile-calls"',
            '+FLAG_CC "-pg"',
        ])
        write_link_modes(opts.dir, gcc, ld, head)
        write_linkers(opts.dir, cc, env, head)
        clang = shutil.which(opts.clang) if opts.clang else None
        if clang:
            write_runtimes(opts.dir, Prober(clang, env, work), head)
        else:
            print("make_host_env.py: no clang: no run-time library environments", file=sys.stderr)


if __name__ == '__main__':
    main()
