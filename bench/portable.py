#!/usr/bin/env python3
"""Portable capsules installed for this machine against the native build,
side by side in one run.

1. Run time: Lua (Debian's source package lua5.4) and mica's benchmark, each
   built natively by wyc and from portable capsules (-Yportable) installed
   for this machine; the programs must print the same.
2. Install time: a program's capsule archive installed (wyc prog.ta -o prog:
   nld, the installer and the link), the portable archive against the
   native one; and, given --baseline (the installed driver of a build from
   before portable capsules), the native archive installed by today's tools
   against the baseline's.

Rounds alternate which side goes first; each figure is the median of the
per-round ratios, never a lone absolute time (this machine is shared).

Lua's source comes from Debian: without a deb-src entry the script adds one
for the system's own suite (in /etc/apt/sources.list.d/, as root), then runs
apt-get source into bench/cache/.

    python3 bench/portable.py [--rounds N] [--wyc PATH] [--baseline PATH]
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host import ratios, timed  # noqa: E402  (the same alternation as the host tool chain's)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CACHE = os.path.join(ROOT, 'bench', 'cache')
MICA = os.path.join(ROOT, 'tests', 'projects', 'mica')

# A Lua program that keeps the interpreter busy with what programs do:
# calls, tables, strings, sorting and floating point.
LUA_BENCH = r'''
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local t = {}
for i = 1, 300000 do t[i] = (i * 7919) % 100003 end
table.sort(t)
local parts = {}
for i = 1, 60000 do parts[#parts + 1] = string.format("%d:%x", i, t[i]) end
local s = table.concat(parts, ",")
local count = 0
for w in s:gmatch("%d+:") do count = count + 1 end
local x = 0.0
for i = 1, 2000000 do x = x + math.sin(i) * math.sqrt(i) end
print(fib(27), t[1], t[#t], #s, count, string.format("%.6f", x))
'''


def run(cmd, cwd=None, **kw):
    return subprocess.run(cmd, cwd=cwd, check=True, capture_output=True, text=True, **kw)


def debian_source_entry():
    """A deb-src entry for the suite and mirror this machine uses."""
    suite = 'bookworm'
    with open('/etc/os-release') as f:
        for line in f:
            if line.startswith('VERSION_CODENAME='):
                suite = line.split('=', 1)[1].strip().strip('"')
    uri = 'http://deb.debian.org/debian'
    for path in glob.glob('/etc/apt/sources.list.d/*.sources'):
        with open(path) as f:
            m = re.search(r'^URIs:\s*(\S+/debian)\s*$', f.read(), re.M)
        if m:
            uri = m.group(1)
            break
    return ('Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n'
            'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' % (uri, suite))


def lua_source():
    """The directory of Lua's C sources, fetched once into the cache."""
    found = glob.glob(os.path.join(CACHE, 'lua5.4-*', 'src', 'lvm.c'))
    if found:
        return os.path.dirname(found[0])
    os.makedirs(CACHE, exist_ok=True)
    if subprocess.run(['apt-get', 'source', '--download-only', 'lua5.4'], cwd=CACHE,
                      capture_output=True).returncode != 0:
        if os.geteuid() != 0:
            sys.exit('portable.py: Lua\'s source needs a deb-src entry, which only root may add')
        with open('/etc/apt/sources.list.d/wyc-bench-src.sources', 'w') as f:
            f.write(debian_source_entry())
        run(['apt-get', 'update'])
    run(['apt-get', 'source', 'lua5.4'], cwd=CACHE)
    found = glob.glob(os.path.join(CACHE, 'lua5.4-*', 'src', 'lvm.c'))
    if not found:
        sys.exit('portable.py: apt-get source lua5.4 gave no src/lvm.c')
    return os.path.dirname(found[0])


def build(wyc, sources, out, cwd, flags=(), portable=()):
    """A program from sources, those in portable through -Yportable."""
    objects = []
    for i, src in enumerate(sources):
        obj = os.path.join(cwd, 'o%d.o' % i)
        mode = ['-Yportable'] if src in portable else []
        run([wyc] + mode + list(flags) + ['-c', src, '-o', obj], cwd=cwd)
        objects.append(obj)
    run([wyc] + objects + ['-lm', '-o', out], cwd=cwd)
    return out


def lua_programs(wyc, work):
    src = lua_source()
    sources = sorted(s for s in glob.glob(os.path.join(src, '*.c')) if not s.endswith(('luac.c', 'onelua.c')))
    # Debian's build writes this header of its search paths; any value will do.
    with open(os.path.join(work, 'lua5.4-deb-multiarch.h'), 'w') as f:
        f.write('#define DEB_HOST_MULTIARCH "bench"\n')
    flags = ['-O2', '-I' + work]
    native = build(wyc, sources, os.path.join(work, 'lua-native'), work, flags)
    portable = build(wyc, sources, os.path.join(work, 'lua-portable'), work, flags, sources)
    script = os.path.join(work, 'bench.lua')
    with open(script, 'w') as f:
        f.write(LUA_BENCH)
    return [native, script], [portable, script]


def mica_programs(wyc, work):
    """mica natively, and with its library from portable capsules. Its
    commands use POSIX (getopt, clock_gettime), which the ANSI C API has
    not: app/ is native in both. strbuf.c aligns its arena with long double,
    which is not portable: it is native too."""
    sources = sorted(glob.glob(os.path.join(MICA, 'src', '*.c')) + glob.glob(os.path.join(MICA, 'app', '*.c')))
    flags = ['-O2', '-I' + os.path.join(MICA, 'include')]
    portable = [s for s in sources if '/src/' in s and not s.endswith('strbuf.c')]
    native = build(wyc, sources, os.path.join(work, 'mica-native'), work, flags)
    port = build(wyc, sources, os.path.join(work, 'mica-portable'), work, flags, portable)
    return [native, 'bench'], [port, 'bench'], len(portable), len(sources)


def same_output(a, b, what):
    out_a, out_b = run(a).stdout, run(b).stdout
    if out_a != out_b:
        sys.exit('portable.py: the two builds of %s disagree:\n%s\n%s' % (what, out_a, out_b))


def archive(wyc, sources, out, cwd, portable):
    run([wyc] + (['-Yportable'] if portable else []) + ['-prod'] + sources + ['-o', out], cwd=cwd)
    return out


def measure(wyc, rounds, baseline=None):
    rows = []
    with tempfile.TemporaryDirectory(prefix='wyc-bench-portable-') as work:
        lua_native, lua_portable = lua_programs(wyc, work)
        same_output(lua_native, lua_portable, 'Lua')
        med, lo, hi = ratios(rounds, lambda: timed(lua_portable, work), lambda: timed(lua_native, work))
        rows.append(('run time of a Lua program: portable / native', med, lo, hi, 'at most 1.05'))
        mica_native, mica_portable, n_portable, n_all = mica_programs(wyc, work)
        same_output(mica_native, mica_portable, 'mica')
        med, lo, hi = ratios(rounds, lambda: timed(mica_portable, work), lambda: timed(mica_native, work))
        rows.append(('run time of mica bench (%d of %d sources portable): portable / native' % (n_portable, n_all),
                     med, lo, hi, 'at most 1.05'))

        src = lua_source()
        sources = sorted(s for s in glob.glob(os.path.join(src, '*.c')) if not s.endswith(('luac.c', 'onelua.c')))
        sources = ['-I' + work] + sources
        native_ta = archive(wyc, sources, os.path.join(work, 'native.ta'), work, False)
        portable_ta = archive(wyc, sources, os.path.join(work, 'portable.ta'), work, True)
        install = lambda ta, tool=wyc: timed([tool, ta, '-lm', '-o', os.path.join(work, 'installed')], work)
        med, lo, hi = ratios(rounds, lambda: install(portable_ta), lambda: install(native_ta))
        rows.append(('install of Lua\'s archive (%d capsules): portable / native' % (len(sources) - 1), med, lo, hi,
                     'at most 1.0'))
        if baseline:
            med, lo, hi = ratios(rounds, lambda: install(native_ta), lambda: install(native_ta, baseline))
            rows.append(('install of the native archive: today\'s tools / the baseline\'s', med, lo, hi,
                         'at most 1.0'))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--rounds', type=int, default=7)
    parser.add_argument('--wyc', default=os.path.join(ROOT, 'build', 'dist', 'bin', 'wyc'))
    parser.add_argument('--baseline', help='the installed driver (dist/bin/wyc) of a build from before portable capsules')
    opts = parser.parse_args()
    if not os.access(opts.wyc, os.X_OK):
        sys.exit('portable.py: no driver at %s; build first' % opts.wyc)
    print('| figure | ratio (median) | range | goal |')
    print('|---|---|---|---|')
    for name, med, lo, hi, goal in measure(os.path.abspath(opts.wyc), opts.rounds, opts.baseline):
        print('| %s | %.3f | %.3f-%.3f | %s |' % (name, med, lo, hi, goal))


if __name__ == '__main__':
    main()
