#!/usr/bin/env python3
"""Writes the environments of the targets that portable capsules install on
besides this machine: one per target, named as the target ("aarch64",
"riscv64"), which links capsules with that target's API library, installs
them for the target and links them with its start files and C library.

clang is asked how it links for the target (its -### output), as
make_host_env.py asks the system C compiler; clang knows where Debian's cross
packages put each target's files, so nothing of one machine is written into
the tree by hand. Only the library directories of the target's own are
kept: this machine's libraries would not link into its programs.
"""
import argparse
import os
import shutil
import sys
import tempfile

import make_host_env as host


def fail(message):
    sys.exit("make_cross_env.py: " + message)


def environment(clang, env, name, triple, packages):
    how = ['--target=' + triple]
    try:
        options, starts, dirs, ends = host.split(host.link_line(clang, env, how))
    except SystemExit as e:
        fail("clang cannot link for %s (Debian: %s; run scripts/deps.sh): %s" % (triple, packages, e))
    multiarch = triple.split('-')[0] + '-linux-gnu'
    dirs = [d for d in dirs if multiarch in d.split('/')]
    ld = host.run([clang] + how + ['-print-prog-name=ld'], env).stdout.strip()
    ld = ld if os.path.isabs(ld) else shutil.which(ld)
    if not ld:
        fail("clang names no linker for %s (Debian: %s)" % (triple, packages))
    compile_for = ' '.join([clang] + how)
    lines = [
        '# %s: read by -Y%s, which links capsules for Linux on %s,' % (name, name, name),
        '# installs them for it (%s) and links the objects with its start' % triple,
        '# files and C library.',
        '# Portable capsules (-Yportable) are what it installs: archives and',
        '# capsules made on any machine, or sources with -Yportable given first.',
        '# The program runs on that machine, or here under qemu-user',
        '# (qemu-%s -L /usr/%s ./prog).' % (triple.split('-')[0], multiarch),
        '# Made when the tree was built, from how clang (%s) links for' % clang,
        '# the target, with the files of Debian\'s cross packages:',
        '# %s.' % packages,
        '',
        '# The target\'s API library; nld and the installer work for the target,',
        '# and the installer writes objects itself.',
        '+LINK "-L%%s/lin_%s/lib"' % name,
        '+FLAG_NLD "-target=%s"' % triple,
        '+FLAG "--0AS"',
        '+FLAG_XLAT "-c"',
        '+FLAG_XLAT "-target=%s"' % triple,
        '',
        '# The target as -dumpmachine and --version name it, and as --target=',
        '# names it under the compatible options.',
        '+COMPAT_MACHINE "%s"' % multiarch,
        '+COMPAT_MULTIARCH "%s"' % multiarch,
        '# The link modes of the compatible options (-shared, -static...) are',
        '# the target\'s own, as clang links for it.',
        '+LINK_ENVS "%s-link"' % name,
        '',
        '# Assembly sources and -cc go to clang, for the target.',
        '+AS ' + host.quote(compile_for + ' -c'),
        '+CC ' + host.quote(compile_for),
        '+LD ' + host.quote(' '.join([os.path.normpath(ld)] + options)),
        '',
    ] + host.link_lines(options, starts, dirs, ends)
    host.write(os.path.join(opts.dir, name), lines)

    def head(env_name, what, source):
        return ['# %s: %s, for %s.' % (env_name, what, triple),
                '# Made when the tree was built, from what %s said of its links.' % source, '']

    shutil.rmtree(os.path.join(opts.dir, name + '-link'), ignore_errors=True)
    with tempfile.TemporaryDirectory() as work:
        host.write_link_modes(opts.dir, host.Prober(clang, env, work, how), os.path.normpath(ld), head,
                              name + '-link', lambda d: multiarch in d.split('/'))


def main():
    global opts
    parser = argparse.ArgumentParser()
    parser.add_argument('--clang', required=True, help="clang, which knows each target's files")
    parser.add_argument('--dir', required=True, help='the directory of the environments')
    parser.add_argument('targets', nargs='+', help='name=triple=Debian packages, one per target')
    opts = parser.parse_args()
    env = dict(os.environ, LC_ALL='C')
    for var in ('LIBRARY_PATH', 'GCC_EXEC_PREFIX', 'COMPILER_PATH'):
        env.pop(var, None)
    for spec in opts.targets:
        name, triple, packages = spec.split('=')
        environment(opts.clang, env, name, triple, packages.replace(',', ' '))


if __name__ == '__main__':
    main()
