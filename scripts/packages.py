#!/usr/bin/env python3
"""Which Debian packages a traced run really used, against what is declared.

    packages.py depends TRACE FIELD
    packages.py deps-sh TRACE [DEPS_SH]

TRACE is `strace -f -e trace=openat,execve` (or open, openat, execve) of the
run. Every file the run opened or started, and every directory it read,
that an installed package owns
must come from a declared package, from what a declared package depends on
(however deep), or from the base system, which every Debian machine has.

`depends`: FIELD is a binary package's Depends field; the base is the
essential packages, and every declared package must own something that the
run opened, so that the field holds nothing that is not needed.

`deps-sh`: the declared packages are those scripts/deps.sh installs; the base
is the essential and required packages, what a new machine starts with. A
package of the list that the run did not touch is named, not refused: CI's
other stages (the sanitized build, the fuzz targets) may be what needs it.

What a program reads when it is there and does without otherwise is no
need: locale data, configuration under /etc (and OpenSSL's, which leads
there), the separate debugging information a debugger or a symboliser reads
where it is installed, the macro files aclocal reads from its directory to
index every macro installed (the macros a project uses fail its autoreconf
where they are missing), and the .pth files Python reads from every package
directory.
"""
import glob
import os
import re
import subprocess
import sys

OPTIONAL = ('/usr/share/locale/', '/usr/lib/locale/', '/etc/', '/usr/lib/ssl/', '/usr/lib/debug/',
            '/usr/share/aclocal/')
CALL = re.compile(r'^(\d+\s+)?(open|openat|execve)\((?:AT_FDCWD, )?"([^"]*)"(.*)$')
RESUMED = re.compile(r'^(\d+\s+)?<\.\.\. (open|openat|execve) resumed>(.*)$')


def opened(trace):
    """Absolute paths of the successful calls: the files opened or started
    and the directories read (a compiler finds another target's libraries
    by reading the directory that holds them)."""
    pending = {}
    paths = set()
    with open(trace, errors='replace') as f:
        for line in f:
            m = CALL.match(line)
            if m:
                pid, rest = m.group(1), m.group(4)
                if rest.endswith('<unfinished ...>'):
                    pending[pid] = m.group(3)
                    continue
                path = m.group(3)
            else:
                m = RESUMED.match(line)
                if not m or m.group(1) not in pending:
                    continue
                path, rest = pending.pop(m.group(1)), m.group(3)
            if re.search(r'= -1 ', rest) or not os.path.isabs(path):
                continue
            if path.startswith(OPTIONAL) or path.endswith('.pth'):
                continue
            paths.add(os.path.normpath(path))
    return {p for p in paths if os.path.isfile(p) or os.path.isdir(p)}


def file_index():
    """Every file an installed package lists, with its owners."""
    index = {}
    for listing in glob.glob('/var/lib/dpkg/info/*.list'):
        package = os.path.basename(listing)[:-len('.list')].split(':')[0]
        with open(listing, errors='replace') as f:
            for line in f:
                index.setdefault(line.rstrip('\n'), set()).add(package)
    return index


def owners(paths):
    """The packages owning each path: as named, under its /usr alias (the
    merged /usr of current systems) or as the file a link leads to."""
    index = file_index()
    found = {}
    for p in paths:
        for candidate in (p, p[4:] if p.startswith('/usr/') else '/usr' + p, os.path.realpath(p)):
            if candidate in index:
                found.setdefault(p, set()).update(index[candidate])
    return found


def names(field):
    """Alternative groups of a Depends-like field: [[name, ...], ...]."""
    groups = []
    for group in field.split(','):
        alts = [re.sub(r'[\s(].*', '', a.strip()).split(':')[0] for a in group.split('|')]
        alts = [a for a in alts if a]
        if alts:
            groups.append(alts)
    return groups


def installed():
    out = subprocess.run(
        ['dpkg-query', '-W',
         '-f=${Package}\t${Essential}\t${Priority}\t${Depends}, ${Pre-Depends}\t${Provides}\n'],
        capture_output=True, text=True, check=True).stdout
    depends, providers, essential, required = {}, {}, set(), set()
    for line in out.splitlines():
        package, is_essential, priority, deps, provides = line.split('\t')
        depends[package] = [a for g in names(deps) for a in g]
        for p in (a for g in names(provides) for a in g):
            providers.setdefault(p, set()).add(package)
        if is_essential == 'yes':
            essential.add(package)
        if priority == 'required':
            required.add(package)
    return depends, providers, essential, required


def closure(roots, depends, providers):
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for package in {name} | providers.get(name, set()):
            if package in seen or package not in depends:
                continue
            seen.add(package)
            todo.extend(depends[package])
    return seen


def deps_sh_packages(path):
    """The words of the packages="..." list in scripts/deps.sh."""
    with open(path) as f:
        m = re.search(r'^packages="([^"]*)"', f.read(), re.M)
    if not m:
        sys.exit('%s: no packages="..." list' % path)
    return m.group(1).split()


def check(trace, declared, base, unused_is_fault):
    depends, providers, essential, required = installed()
    roots = essential | (required if base == 'required' else set())
    allowed = closure(declared, depends, providers) | closure(roots, depends, providers)
    found = owners(opened(trace))
    faults = []
    undeclared = {}
    for path, packages in sorted(found.items()):
        if not packages & allowed:
            undeclared.setdefault(', '.join(sorted(packages)), []).append(path)
    for packages, paths in sorted(undeclared.items()):
        more = ' and %d more' % (len(paths) - 1) if len(paths) > 1 else ''
        faults.append('%s (from %s)%s: not declared' % (paths[0], packages, more))
    # A directory belongs to every package with a file in it: only files say
    # which packages the run used.
    used = set().union(set(), *(found[p] for p in found if os.path.isfile(p)))
    unused = [n for n in declared if not ({n} | providers.get(n, set())) & used]
    for name in unused:
        message = '%s is declared, but the run opened nothing of it' % name
        if unused_is_fault:
            faults.append(message)
        else:
            print('note: ' + message)
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print('%d files from %d packages, all declared' % (len(found), len(used)))


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == 'depends':
        check(sys.argv[2], [a for g in names(sys.argv[3]) for a in g], 'essential', True)
    elif len(sys.argv) in (3, 4) and sys.argv[1] == 'deps-sh':
        here = os.path.dirname(os.path.abspath(__file__))
        deps_sh = sys.argv[3] if len(sys.argv) == 4 else os.path.join(here, 'deps.sh')
        check(sys.argv[2], deps_sh_packages(deps_sh), 'required', False)
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
