"""Checks a package's declared run-time needs against what its programs open.

usage: check_depends.py TRACE DEPENDS

TRACE is `strace -f -e trace=openat,execve` of a run of the packaged programs;
DEPENDS the package's Depends field. Every file the run opened or started
that an installed Debian package owns must come from a declared package, from
what a declared package depends on (however deep), or from an essential
package; and every declared package must own something that the run opened,
so that the list holds nothing that is not needed. Locale data, which the C
library reads when it is there and does without otherwise, is no need.
"""
import os
import re
import subprocess
import sys

OPTIONAL = ('/usr/share/locale/', '/usr/lib/locale/')


def opened(trace):
    """Absolute paths of the successful openat and execve calls."""
    pending = {}
    paths = set()
    call = re.compile(r'^(\d+\s+)?(openat|execve)\((?:AT_FDCWD, )?"([^"]*)"(.*)$')
    resumed = re.compile(r'^(\d+\s+)?<\.\.\. (openat|execve) resumed>(.*)$')
    with open(trace) as f:
        for line in f:
            m = call.match(line)
            if m:
                pid, rest = m.group(1), m.group(4)
                if rest.endswith('<unfinished ...>'):
                    pending[pid] = m.group(3)
                    continue
                path = m.group(3)
            else:
                m = resumed.match(line)
                if not m or m.group(1) not in pending:
                    continue
                path, rest = pending.pop(m.group(1)), m.group(3)
            if re.search(r'= -1 ', rest) or not os.path.isabs(path):
                continue
            if path.startswith(OPTIONAL):
                continue
            paths.add(os.path.normpath(path))
    return paths


def owners(paths):
    """The installed package owning each path, trying the /usr alias too."""
    def query(candidates):
        done = subprocess.run(['dpkg-query', '-S'] + sorted(candidates),
                              capture_output=True, text=True)
        found = {}
        for line in done.stdout.splitlines():
            if line.startswith('diversion '):
                continue
            names, _, path = line.partition(': ')
            for name in names.split(', '):
                found.setdefault(path, set()).add(name.split(':')[0])
        return found

    found = query(paths)
    alias = {}
    for p in paths - found.keys():
        for other in (p[4:] if p.startswith('/usr/') else '/usr' + p, os.path.realpath(p)):
            alias.setdefault(other, set()).add(p)
    if alias:
        for other, names in query(alias.keys()).items():
            for p in alias.get(other, ()):
                found.setdefault(p, set()).update(names)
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
        ['dpkg-query', '-W', '-f=${Package}\t${Essential}\t${Depends}, ${Pre-Depends}\t${Provides}\n'],
        capture_output=True, text=True, check=True).stdout
    depends, providers, essential = {}, {}, set()
    for line in out.splitlines():
        package, is_essential, deps, provides = line.split('\t')
        depends[package] = [a for g in names(deps) for a in g]
        for p in (a for g in names(provides) for a in g):
            providers.setdefault(p, set()).add(package)
        if is_essential == 'yes':
            essential.add(package)
    return depends, providers, essential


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


def main():
    trace, field = sys.argv[1:3]
    declared = [a for g in names(field) for a in g]
    depends, providers, essential = installed()
    allowed = closure(declared, depends, providers) | closure(essential, depends, providers)

    found = owners(opened(trace))
    faults = []
    for path, packages in sorted(found.items()):
        if not packages & allowed:
            faults.append('%s (from %s) is not declared' % (path, ', '.join(sorted(packages))))
    used = set().union(*found.values()) if found else set()
    for name in declared:
        if not ({name} | providers.get(name, set())) & used:
            faults.append('%s is declared, but the run opened nothing of it' % name)
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print('%d files from %d packages, all declared' % (len(found), len(used)))


if __name__ == '__main__':
    main()
