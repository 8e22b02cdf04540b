#!/usr/bin/env python3
"""Writes the environments that name this machine's own tools: "host" (the
system assembler, linker and C compiler as this machine's C compiler uses
them), "Goption" (the same linker making a shared object, for -G) and
"wyc_prof" (the link of a profiled program, for -p).

The system C compiler is asked how it links (its -### output); its linker
line gives the linker's fixed options, the start files, the library
directories, the libraries and the end files, so that nothing of one machine
is written into the tree by hand.
"""
import argparse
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


def find_program(cc, name, env):
    """The program the compiler would run for name, as an absolute path."""
    out = run([cc, '-print-prog-name=' + name], env).stdout.strip() or name
    path = out if os.path.isabs(out) else shutil.which(out)
    if not path or not os.access(path, os.X_OK):
        fail("the system C compiler names %s for %s, which is not a program here" % (out, name))
    return os.path.normpath(path)


def link_line(cc, env, how=()):
    """The linker's arguments, with the probe object's place marked as None."""
    with tempfile.TemporaryDirectory() as work:
        probe = os.path.join(work, 'probe.o')
        out = os.path.join(work, 'probe')
        open(probe, 'w').close()  # clang, unlike gcc, looks for it even with -###
        done = run([cc, '-###'] + list(how) + [probe, '-o', out], env)
        for line in done.stderr.splitlines():
            words = shlex.split(line)
            if probe in words and '-o' in words and not words[0].endswith(('cc1', 'as')):
                args = words[1:]
                break
        else:
            fail("%s -### shows no link command:\n%s" % (cc, done.stderr))
    kept = []
    i = 0
    while i < len(args):
        a = args[i]
        if a == '-o':
            i += 2
            continue
        if a == '-plugin':  # the compiler's own link-time optimiser
            i += 2
            continue
        if a.startswith('-plugin-opt=') or a.startswith('-fresolution'):
            i += 1
            continue
        kept.append(None if a == probe else a)
        i += 1
    return kept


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


def write(path, lines):
    tmp = path + '.tmp'
    with open(tmp, 'w') as f:
        f.write('\n'.join(lines))
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cc', default='cc', help='the system C compiler')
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

    def environment(name, how, head, settings):
        """An environment linking as the system compiler does with how."""
        options, starts, dirs, ends = split(link_line(cc, env, how))
        write(os.path.join(opts.dir, name), head + [''] + settings + [
            '+LD ' + quote(' '.join([ld] + options)),
            '',
        ] + link_lines(options, starts, dirs, ends))

    environment('host', [], [
        '# host: the tool chain of this machine behind wyc.',
        '#',
        '# The producer, capsule linker and installer of this tree, with the',
        '# system assembler and linker as the system C compiler (%s) uses them.' % cc,
        '# Made when the tree was built, from what that compiler said of its own',
        '# link; build the tree again after changing the system compiler.',
    ], [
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


if __name__ == '__main__':
    main()
