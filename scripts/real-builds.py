#!/usr/bin/env python3
"""Builds real C projects from Debian's source packages with wyc as CC, and
with gcc, and runs each project's own tests on both builds.

    sudo python3 scripts/real-builds.py [--wyc PATH] [--work DIR] [--only NAME,...]
                                        [--jobs N] [--parallel N] [--doc FILE --label LABEL]

Run it as root: it installs what the projects need to build (apt-get), and
when no bookworm deb-src line is configured it adds one in a file of its own,
/etc/apt/sources.list.d/wyc-real-builds.sources, and updates the package
lists. It needs the network (apt-get source) and takes a while (the builds
and the tests of every project, twice): it is no CTest test.

Each project is fetched with `apt-get source` into WORK/src (default
/var/tmp/wyc-real-builds, outside the checkout; kept between runs), copied
afresh for each compiler and built with its own build system and nothing
changed but the compiler: `./configure CC=...`, `make CC=...`,
`-DCMAKE_C_COMPILER=...` or `CC=... meson setup`. WYC defaults to the build
tree's installed driver, build/dist/bin/wyc. The logs of every step are kept
under WORK/logs/COMPILER/NAME/.

It prints one line per project: built or not, the tests passed against
gcc's build, the count of the driver's "Unknown option" warnings and of its
other messages over the whole build (configure, build and tests), and the
options it did not know. With --doc it writes that table into FILE between
the lines `<!-- builds:LABEL -->` and `<!-- end builds:LABEL -->`.

    sudo python3 scripts/real-builds.py --torture [--options SETS] [--doc FILE --label LABEL]

runs instead a public C test suite, the execution tests of GCC's torture
suite (gcc.c-torture/execute, from Debian's gcc-12-source), with its own
runner's flags: `-w`, each of the runner's seven optimisation sets, and a
test's own dg-options; with gcc, clang-14 and wyc, each test compiled and
run. It reports how many pass with each, and the tests that pass with gcc
and clang and fail with wyc, grouped by what went wrong first; every run's
result is in WORK/suites/results.tsv.
"""
import argparse
import collections
import concurrent.futures
import dataclasses
import datetime
import glob
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SOURCES_FILE = '/etc/apt/sources.list.d/wyc-real-builds.sources'
DEB_SRC = """Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
"""
STEP_TIMEOUT = 1800


@dataclasses.dataclass
class Project:
    name: str            # the source package
    system: str          # how it builds, for the table
    kind: str            # what kind of C it is, for the table
    steps: list          # (name, command) pairs; {cc} and {jobs} are filled in
    tests: str           # the step that runs the project's tests
    needs: tuple = ()    # Debian packages its build or tests need
    subdir: str = ''     # where the steps run, under the unpacked source
    local: str = ''      # a project of tests/projects instead of a source package
    package: str = ''    # the source package, where name is not it


def autotools(name, kind, needs=(), configure='', local='', subdir='', check='make -j{jobs} check',
              system='autotools, libtool', autoreconf=True):
    # Debian's packaging runs autoreconf before configure, as here, where the
    # source has what it needs.
    return Project(name, system, kind, [
        *([('autoreconf', 'autoreconf -fi')] if autoreconf else []),
        ('configure', f'./configure CC={{cc}} {configure}'.strip()),
        ('build', 'make -j{jobs}'),
        ('test', check),
    ], 'test', needs, subdir=subdir, local=local)


def cmake(name, kind, options='', needs=(), local=''):
    return Project(name, 'CMake', kind, [
        ('configure', f'cmake -S . -B _build -G "Unix Makefiles" -DCMAKE_C_COMPILER={{cc}} {options}'.strip()),
        ('build', 'cmake --build _build -j{jobs}'),
        ('test', 'ctest --test-dir _build -j{jobs} --output-on-failure'),
    ], 'test', needs, local=local)


def meson(name, kind, options='', needs=(), local=''):
    return Project(name, 'Meson', kind, [
        ('configure', f'env CC={{cc}} meson setup _build {options}'.strip()),
        ('build', 'meson compile -C _build -j {jobs}'),
        ('test', 'meson test -C _build --num-processes {jobs} --print-errorlogs'),
    ], 'test', needs, local=local)


def make(name, kind, build, test, needs=(), local=''):
    return Project(name, 'make', kind, [
        ('build', build), ('test', test),
    ], 'test', needs, local=local)


# lua's test: corners of the language that its compiler must get right:
# integer and float arithmetic, string formatting and patterns, closures,
# coroutines, goto, the collector, string.pack, utf8.
LUA_CHECK = r"""-e '
assert(7 // 2 == 3 and -7 // 2 == -4 and 7 % -3 == -2 and 2^10 == 1024.0)
assert(math.maxinteger + 1 == math.mininteger and math.type(1) == "integer" and math.type(1.0) == "float")
assert(string.format("%5.2f|%d|%x|%g", 3.14159, -42, 255, 1e20) == " 3.14|-42|ff|1e+20")
assert(tostring(1e300 * 1e10) == "inf" and tostring(3 // 0.0) == "inf" and 2^53 + 1 == 2^53)
assert(("hello world"):gsub("o", "0") == "hell0 w0rld" and ("key=val"):match("(%w+)=(%w+)") == "key")
local function counter() local n = 0 return function() n = n + 1 return n end end
local c = counter() c() assert(c() == 2)
local co = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
assert(co(1) == 2 and co(10) == 20)
local t = {} for i = 1, 1000 do t[i] = (i * 7919) % 1000 end table.sort(t) for i = 2, 1000 do assert(t[i-1] <= t[i]) end
do local i = 0 ::top:: i = i + 1 if i < 5 then goto top end assert(i == 5) end
local s = string.pack("<i4 d z", -2, 0.5, "x") local a, b, z = string.unpack("<i4 d z", s) assert(a == -2 and b == 0.5 and z == "x")
assert(utf8.len("h\u{e9}llo") == 5 and utf8.char(233, 8364) == "\u{e9}\u{20ac}")
local ok, err = pcall(error, {code = 7}) assert(not ok and err.code == 7)
local weak = setmetatable({}, {__mode = "k"}) weak[{}] = 1 collectgarbage() assert(next(weak) == nil)
local big = {} for i = 1, 200000 do big[i] = tostring(i) end assert(#big == 200000 and big[123456] == "123456")
assert(select("#", table.unpack({1, 2, nil, 4}, 1, 4)) == 4 and load("return 6 * 7")() == 42)
print("lua checks passed")'""".replace('{', '{{').replace('}', '}}')

PROJECTS = [
    make('mica', 'our own: 45 sources, C99', 'make -j{jobs} CC={cc}', 'make CC={cc} check', local='mica'),
    cmake('mica-cmake', 'our own: the same with CMake', local='mica'),
    cmake('tally-cmake', 'our own: a shared library', local='tally'),
    meson('tally-meson', 'our own: a shared library', local='tally'),
    autotools('tally-autotools', 'our own: a shared library', local='tally'),
    Project('zlib', 'configure, make', 'compression; static and shared library', [
        ('configure', 'env CC={cc} ./configure'),
        ('build', 'make -j{jobs}'),
        ('test', 'make test'),
    ], 'test'),
    make('lz4', 'compression; shared library, command-line tool',
         'make -j{jobs} CC={cc}', 'make CC={cc} check', needs=('python3',)),
    make('libzstd', 'compression; assembly source (.S), threads',
         'make -j{jobs} CC={cc}', 'make CC={cc} check', needs=('python3',)),
    autotools('expat', 'XML parser; large generated tables', subdir='expat', configure='--without-docbook'),
    autotools('libyaml', 'YAML parser'),
    autotools('jansson', 'JSON library'),
    autotools('pcre2', 'regular expressions; three code widths'),
    autotools('libpng1.6', 'image codec; links zlib', needs=('zlib1g-dev',)),
    cmake('json-c', 'JSON library; CMake checks and -Werror', options='-DBUILD_TESTING=ON'),
    cmake('cjson', 'JSON library; many warning flags, -Werror', options='-DENABLE_CJSON_TEST=ON'),
    meson('wayland', 'protocol library; code generator, libffi',
          options='-Ddocumentation=false -Ddtd_validation=false',
          needs=('libffi-dev', 'libexpat1-dev', 'libxml2-dev', 'pkg-config')),
    # The shared library's makefile first: the static one's objects, of the
    # same names, are not position-independent.
    make('bzip2', 'compression; static library, shared library by a second makefile',
         'make -f Makefile-libbz2_so CC={cc} && make clean && make -j{jobs} CC={cc} libbz2.a bzip2 bzip2recover',
         'make CC={cc} test'),
    autotools('xz-utils', 'compression; CLMUL intrinsics, -fvisibility, version script, threads',
              needs=('autopoint',)),
    # Debian's own build of lua: a libtool configured for the purpose, the
    # makefile's dpkg-buildflags (here with link-time optimisation, as
    # optimize=+lto adds it) and a version script; no test suite ships, so
    # the test is a script of the language's corners.
    Project('lua5.4', 'make, libtool; Debian\'s flags with -flto=auto',
            'interpreter; version script, readline, -flto=auto -ffat-lto-objects, fortified', [
                ('configure', 'mkdir debian/libtool && cp debian/configure.ac debian/libtool/'
                 ' && cd debian/libtool && LIBTOOLIZE="libtoolize -i" autoreconf -fi && ./configure CC={cc}'
                 ' && echo \'#define DEB_HOST_MULTIARCH "x86_64-linux-gnu"\' > ../../src/lua5.4-deb-multiarch.h'),
                ('build', 'env DEB_BUILD_MAINT_OPTIONS="hardening=+all optimize=+lto" make -j{jobs} linux-readline'
                 ' LIBTOOL=$PWD/debian/libtool/libtool CC="{cc} -std=gnu99"'),
                ('test', f'src/lua5.4 {LUA_CHECK}'),
            ], 'test', needs=('libreadline-dev', 'libtool', 'g++')),
    # The amalgamation (one unit of a quarter of a million lines) in the
    # shell and in the test fixture, with unused sections collected. The
    # tests run the shell outside libtool's wrapper, where it would load the
    # system's library, and its .recover wants the page table that the
    # shell's own options (SHELL_OPT) name: the library is static and has it.
    autotools('sqlite3', 'database; the amalgamation, Tcl test fixture, -ffunction-sections -Wl,--gc-sections',
              configure="--disable-shared CFLAGS='-g -O2 -ffunction-sections -fdata-sections"
                        " -DSQLITE_ENABLE_DBPAGE_VTAB' LDFLAGS=-Wl,--gc-sections",
              # The Tcl tests refuse to run as root.
              check='chown -R nobody: . && setpriv --reuid=nobody --regid=nogroup --clear-groups'
                    ' env HOME=/tmp make -j{jobs} quicktest fuzztest',
              needs=('tcl-dev',), system='autotools, libtool, Tcl'),
    # make check stops at the first program that fails (runtest, whose
    # test/threads the Debian source lacks); the others run each.
    autotools('libxml2', 'XML library; big, many test programs', configure='--without-python',
              check='make -j{jobs} check; s=$?; for t in testrecurse testapi testchar testdict runxmlconf;'
                    ' do ./$t || s=1; done; exit $s',
              needs=('zlib1g-dev', 'liblzma-dev')),
    # Debian's source has no doc/gawk.texi, which automake wants, and
    # make wants none of the manuals made again (Debian's rules touch them).
    autotools('gawk', 'interpreter; large test suite, extensions loaded by dlopen',
              configure='--disable-rpath && touch --date="Jan 01 2000" doc/gawktexi.in doc/sidebar.awk'
                        ' doc/gawk.texi doc/gawk.info doc/gawkinet.texi doc/gawkinet.info doc/gawkworkflow.texi'
                        ' doc/gawkworkflow.info doc/pm-gawk.texi doc/pm-gawk.info',
              needs=('libreadline-dev', 'libmpfr-dev', 'libgmp-dev'), autoreconf=False),
    # Its tests run under valgrind where it is installed.
    autotools('jq', 'JSON processor; regular expressions by libonig, tests under valgrind',
              configure='--disable-docs --disable-static',
              needs=('libonig-dev', 'bison', 'flex')),
    meson('fribidi', 'Unicode algorithm; tables generated by programs it builds, Meson\'s -Db_lto=true',
          options='-Db_lto=true -Ddocs=false'),
    autotools('libarchive', 'archive library; many formats and filters, three test programs',
              needs=('zlib1g-dev', 'libbz2-dev', 'liblzma-dev', 'libxml2-dev', 'libacl1-dev', 'libattr1-dev',
                     'liblz4-dev', 'libzstd-dev', 'nettle-dev', 'e2fslibs-dev')),
    autotools('libsodium', 'cryptography; per-file -mavx2 -maes -mpclmul, assembly, -fvisibility'),
    autotools('liburcu', 'read-copy-update; atomics, inline assembly, thread-local storage, membarrier'),
    Project('lmdb', 'make', 'database; memory-mapped B-tree, threads, a makefile of its own', [
        ('build', 'make -j{jobs} CC={cc}'), ('test', 'make CC={cc} test'),
    ], 'test', subdir='libraries/liblmdb'),
]

# A message ends at the end of its line, or where another begins: messages of
# parallel compiles may share a line.
MESSAGE = re.compile(r'wyc: (Warning|Error|Fatal|Option interpreter|Internal|Information): (.*?)\.?(?=wyc: |$)')
UNKNOWN = re.compile(r'^Unknown option, (.*)$')


def log(text):
    print(text, file=sys.stderr, flush=True)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def have_deb_src():
    files = glob.glob('/etc/apt/sources.list') + glob.glob('/etc/apt/sources.list.d/*.list') \
        + glob.glob('/etc/apt/sources.list.d/*.sources')
    for f in files:
        try:
            text = open(f).read()
        except OSError:
            continue
        if f.endswith('.sources'):
            for stanza in re.split(r'\n\s*\n', text):
                if re.search(r'^Types:.*\bdeb-src\b', stanza, re.M) \
                        and re.search(r'^Suites:.*\bbookworm\b', stanza, re.M) \
                        and not re.search(r'^Enabled:\s*no', stanza, re.M | re.I):
                    return True
        elif re.search(r'^\s*deb-src\s.*\sbookworm\s', text, re.M):
            return True
    return False


def ensure_apt(projects):
    if not have_deb_src():
        log(f'== adding a bookworm deb-src line: {SOURCES_FILE}')
        with open(SOURCES_FILE, 'w') as f:
            f.write(DEB_SRC)
        run(['apt-get', 'update'], stdout=subprocess.DEVNULL)
    wanted = sorted({p for proj in projects for p in proj.needs} | {'dpkg-dev', 'gcc', 'make', 'cmake', 'meson', 'ninja-build'})
    missing = [p for p in wanted
               if subprocess.run(['dpkg-query', '-W', '-f=${Status}', p], capture_output=True,
                                 text=True).stdout != 'install ok installed']
    if missing:
        log('== installing: ' + ' '.join(missing))
        env = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
        run(['apt-get', 'install', '-y', '--no-install-recommends', *missing], env=env,
            stdout=subprocess.DEVNULL)


def fetch(proj, work):
    """The unpacked source of proj under WORK/src, fetched once."""
    if proj.local:
        return os.path.join(ROOT, 'tests', 'projects', proj.local)
    top = os.path.join(work, 'src', proj.name)
    found = [d for d in glob.glob(os.path.join(top, '*')) if os.path.isdir(d)]
    if not found:
        os.makedirs(top, exist_ok=True)
        run(['apt-get', 'source', proj.package or proj.name], cwd=top, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        found = [d for d in glob.glob(os.path.join(top, '*')) if os.path.isdir(d)]
    if len(found) != 1:
        raise RuntimeError(f'{proj.name}: expected one unpacked source under {top}')
    return found[0]


def version_of(srcdir):
    if os.path.commonpath([srcdir, ROOT]) == ROOT:
        return 'tests/projects'
    base = os.path.basename(srcdir)
    return base.rsplit('-', 1)[1] if '-' in base else base


@dataclasses.dataclass
class Result:
    built: bool = False
    failed_step: str = ''
    tests: str = ''
    unknown: collections.Counter = dataclasses.field(default_factory=collections.Counter)
    other: collections.Counter = dataclasses.field(default_factory=collections.Counter)
    unknown_checks: collections.Counter = dataclasses.field(default_factory=collections.Counter)
    other_checks: collections.Counter = dataclasses.field(default_factory=collections.Counter)
    warnings: int = -1       # the compiler's warnings over the build (-1: not counted)
    first_error: str = ''    # the first error of a failed step
    first_command: str = ''  # the compiler's command line before it


# A tool's own error first (what the compiler or the linker said), else the
# build system's.
TOOL_ERROR = re.compile(r'\b(nuvc|nuvcpp|zel_o|nld|xlat386|spec_binder|ld|as|wyc): (error|Fatal|Error|Option interpreter)'
                        r'|undefined reference|relocation .* can not be used|Segmentation fault')
ERROR = re.compile(r'error:|\bError\b|^ERROR|FAIL(?:ED)?\b')


def first_failure(text, cc):
    """The first error line of a failed step's log, and the last command
    line of the compiler before it."""
    lines = text.splitlines()[1:]
    for pattern in (TOOL_ERROR, ERROR):
        for i, line in enumerate(lines):
            if pattern.search(line):
                command = next((l.strip() for l in reversed(lines[max(0, i - 60):i])
                                if cc in l or 'libtool: link:' in l or 'libtool: compile:' in l), '')
                return line.strip(), command
    return (lines[-1].strip() if lines else ''), ''


# Where configure checks write what the compiler said, which the build's own
# output does not show.
CHECK_LOGS = ('config.log', 'CMakeError.log', 'CMakeOutput.log', 'meson-log.txt')


def count_messages(text, unknown, other):
    for line in text.splitlines():
        for m in MESSAGE.finditer(line):
            u = UNKNOWN.match(m.group(2))
            if u:
                unknown[u.group(1)] += 1
            else:
                other[f'{m.group(1)}: {normalise(m.group(2))}'] += 1


def test_counts(text):
    """(passed, total) from a test runner's summary, or None."""
    automake = re.findall(r'^# (TOTAL|PASS|FAIL|ERROR|XPASS): +(\d+)', text, re.M)
    if automake:
        n = collections.Counter()
        for key, value in automake:
            n[key] += int(value)
        return n['TOTAL'] - n['FAIL'] - n['ERROR'] - n['XPASS'], n['TOTAL']
    m = re.findall(r'tests passed, (\d+) tests? failed out of (\d+)', text)
    if m:
        failed, total = map(int, m[-1])
        return total - failed, total
    plain = re.findall(r'^(\d+) passed, (\d+) failed', text, re.M)
    if plain:
        passed = sum(int(p) for p, _ in plain)
        return passed, passed + sum(int(f) for _, f in plain)
    # libxml2's test programs and sqlite's fixture and fuzzer each close with
    # their totals.
    totals = re.findall(r'(\d+) tests, (\d+|no) errors|(\d+) errors out of (\d+) tests', text)
    if totals:
        total = sum(int(t or o) for t, _, _, o in totals)
        return total - sum(int(e or f) for _, e, f, _ in totals if (e or f) != 'no'), total
    ok = re.findall(r'^Ok: +(\d+)', text, re.M)
    if ok:
        bad = sum(int(v) for v in re.findall(r'^(?:Fail|Unexpected Pass|Timeout): +(\d+)', text, re.M))
        return int(ok[-1]), int(ok[-1]) + bad
    return None


def build(proj, srcdir, cc, label, work, jobs):
    """Builds a fresh copy of srcdir with cc; the logs go to WORK/logs/LABEL/NAME."""
    tree = os.path.join(work, 'build', label, proj.name)
    logs = os.path.join(work, 'logs', label, proj.name)
    for d in (tree, logs):
        shutil.rmtree(d, ignore_errors=True)
    os.makedirs(logs)
    shutil.copytree(srcdir, tree, symlinks=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ('CC', 'CFLAGS', 'CPPFLAGS', 'LDFLAGS', 'MAKEFLAGS', 'WYCOPTS', 'WYCENV', 'WYCDIR')}
    env['LC_ALL'] = 'C'
    res = Result()
    for step, command in proj.steps:
        command = command.format(cc=cc, jobs=jobs)
        path = os.path.join(logs, step + '.log')
        with open(path, 'w') as out:
            out.write(f'$ {command}\n')
            out.flush()
            try:
                status = subprocess.run(command, shell=True, cwd=os.path.join(tree, proj.subdir),
                                        env=env, stdout=out, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, timeout=STEP_TIMEOUT).returncode
            except subprocess.TimeoutExpired:
                status = 'timeout'
        text = open(path, errors='replace').read()
        count_messages(text, res.unknown, res.other)
        if step == 'build':
            res.warnings = len(re.findall(r'(?m)^\S+:\d+:\d+: warning: ', text))
        if step == 'configure':
            for d, _, names in os.walk(tree):
                for n in names:
                    if n in CHECK_LOGS:
                        count_messages(open(os.path.join(d, n), errors='replace').read(),
                                       res.unknown_checks, res.other_checks)
        if step == proj.tests:
            counts = test_counts(text)
            res.built = True
            if counts:
                res.tests = f'{counts[0]}/{counts[1]}'
            else:
                res.tests = 'pass' if status == 0 else 'fail'
            if status != 0:
                res.failed_step = step
                res.first_error, res.first_command = first_failure(text, cc)
                if not counts or counts[0] == counts[1]:
                    res.tests += f' (exit {status})'
            break
        if status != 0:
            res.failed_step = step
            res.first_error, res.first_command = first_failure(text, cc)
            break
    return res


def normalise(message):
    """A message with its file names and numbers taken out, to count its kind."""
    message = re.sub(r'(?<![\w-])(/|\.\./|\./)?[\w.+-]+(/[\w.+-]+)+', '<file>', message)
    return re.sub(r'\d+', 'N', message)


def cell_build(res):
    if res.built:
        return 'yes'
    return f'no ({res.failed_step})'


def clip(text, width=240):
    text = text.replace('`', "'")
    return text if len(text) <= width else text[:width] + ' ...'


def table(rows):
    lines = ['| project | version | build system | kind of C | built with wyc | tests, wyc | tests, gcc '
             '| "Unknown option" | other driver messages | "Unknown option" in configure checks '
             '| compiler warnings, wyc / gcc |',
             '| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |']
    for proj, version, wyc, gcc in rows:
        warnings = ' / '.join(str(r.warnings) if r.warnings >= 0 else '-' for r in (wyc, gcc))
        lines.append(f'| {proj.name} | {version} | {proj.system} | {proj.kind} | {cell_build(wyc)} '
                     f'| {wyc.tests or "-"} | {gcc.tests or "-"} | {sum(wyc.unknown.values())} '
                     f'| {sum(wyc.other.values())} | {sum(wyc.unknown_checks.values())} | {warnings} |')
    unknown = collections.Counter()
    other = collections.Counter()
    checks = collections.Counter()
    other_checks = collections.Counter()
    for _, _, wyc, _ in rows:
        unknown.update(wyc.unknown)
        other.update(wyc.other)
        checks.update(wyc.unknown_checks)
        other_checks.update(wyc.other_checks)
    lines.append('')
    lines.append(f'"Unknown option" over all builds: {sum(unknown.values())}, '
                 f'{len(unknown)} different options' + (':' if unknown else '.'))
    if unknown:
        lines.append(', '.join(f'`{o}` {n}' for o, n in unknown.most_common()) + '.')
    lines.append('')
    lines.append(f'"Unknown option" in the configure checks\' logs: {sum(checks.values())}, '
                 f'{len(checks)} different options' + (':' if checks else '.'))
    if checks:
        lines.append(', '.join(f'`{o}` {n}' for o, n in checks.most_common(40))
                     + (', ...' if len(checks) > 40 else '') + '.')
    failed = [(proj, wyc) for proj, _, wyc, _ in rows if wyc.failed_step]
    if failed:
        lines += ['', 'The first error of each failed step of wyc\'s builds, after the last command of the compiler before it:', '']
        for proj, wyc in failed:
            lines.append(f'- {proj.name} ({wyc.failed_step}): ' + (f'`{clip(wyc.first_command)}` ' if wyc.first_command else '')
                         + (f'gives `{clip(wyc.first_error)}`' if wyc.first_error else 'no error line in its log'))
    if other:
        lines.append('')
        lines.append('Other messages of the driver:')
        lines.append('')
        for o, n in other.most_common(25):
            lines.append(f'- {n} × {o}')
    # What the probes of configure scripts and Meson got back besides
    # "Unknown option": the answers to -V and -v without an input are
    # expected; a syntax error is an option that the build system's probe
    # takes for refused.
    if other_checks:
        lines += ['', 'Other messages of the driver in the configure checks\' logs:', '']
        lines += [f'- {n} × {o}' for o, n in other_checks.most_common(25)]
    return '\n'.join(lines) + '\n'


def write_doc(path, label, text, command):
    begin, end = f'<!-- builds:{label} -->', f'<!-- end builds:{label} -->'
    doc = open(path).read() if os.path.exists(path) else ''
    stamp = datetime.date.today().isoformat()
    block = f'{begin}\n{stamp}, `{command}`:\n\n{text}{end}'
    if begin in doc and end in doc:
        doc = doc[:doc.index(begin)] + block + doc[doc.index(end) + len(end):]
    else:
        doc = doc.rstrip('\n') + '\n\n' + block + '\n'
    with open(path, 'w') as f:
        f.write(doc)


# gcc.c-torture's option sets (lib/c-torture.exp); every compile adds -w.
TORTURE_OPTIONS = ['-O0', '-O1', '-O2',
                   '-O3 -fomit-frame-pointer -funroll-loops -fpeel-loops -ftracer -finline-functions',
                   '-O3 -g', '-Os', '-Og -g']
DG = re.compile(r'\{ *(dg-[a-z-]+) +(.*?) *\}(?= *\*/)')


def torture_tests(work):
    """The execution tests of GCC 12's torture suite, unpacked under WORK/suites."""
    top = os.path.join(work, 'suites')
    found = glob.glob(os.path.join(top, 'gcc-*/gcc/testsuite/gcc.c-torture/execute'))
    if not found:
        tarballs = glob.glob('/usr/src/gcc-12/gcc-*.tar.xz')
        if not tarballs:
            raise RuntimeError('no GCC source under /usr/src/gcc-12 (gcc-12-source)')
        os.makedirs(top, exist_ok=True)
        name = os.path.basename(tarballs[0])[:-len('.tar.xz')].replace('-dfsg', '')
        run(['tar', '-xJf', tarballs[0], '-C', top, '--wildcards',
             f'{name}/gcc/testsuite/gcc.c-torture/execute/*.c'])
        found = glob.glob(os.path.join(top, 'gcc-*/gcc/testsuite/gcc.c-torture/execute'))
    return found[0], sorted(glob.glob(os.path.join(found[0], '*.c')))


def selector_applies(selector):
    """Whether a dg directive's target selector covers x86_64 Linux: no
    selector, or one naming x86_64 that asks for no 32-bit mode."""
    if not selector:
        return True
    return 'x86_64' in selector and 'ia32' not in selector and '!' not in selector


def dg_flags(path):
    """The test's flags (dg-options replaces -w, dg-additional-options adds)
    and whether it is only compiled (dg-do compile or link)."""
    flags, extra, compile_only = ['-w'], [], False
    for directive, rest in DG.findall(open(path, errors='replace').read()):
        m = re.match(r'"([^"]*)"\s*(.*)', rest)
        words, selector = (m.group(1), m.group(2)) if m else (rest, '')
        if directive == 'dg-options' and selector_applies(selector):
            flags = words.split()
        elif directive == 'dg-additional-options' and selector_applies(selector):
            extra += words.split()
        elif directive == 'dg-do' and words.split()[:1] in (['compile'], ['link'], ['assemble']):
            compile_only = True
    return flags + extra, compile_only


def torture_one(cc, test, options, exe):
    """'pass', or what failed first (the compiler's first error line, or
    the run), and what the compiler said."""
    flags, compile_only = dg_flags(test)
    cmd = [cc, *options.split(), *flags, test, '-lm', '-o', exe]
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, errors='replace', timeout=120,
                             cwd=os.path.dirname(exe), stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return 'compile: timeout', ''
    messages = out.stderr
    if out.returncode != 0 or not os.path.exists(exe):
        first = next((l for l in out.stderr.splitlines() if re.search(r'error|Fatal|Error', l)),
                     (out.stderr.splitlines() or [f'exit {out.returncode}'])[0])
        return 'compile: ' + normalise(first.replace(test, '<test>')), messages
    if compile_only:
        os.unlink(exe)
        return 'pass', messages
    try:
        ran = subprocess.run([exe], capture_output=True, timeout=20, cwd=os.path.dirname(exe),
                             stdin=subprocess.DEVNULL)
        status = 'pass' if ran.returncode == 0 else f'run: exit {ran.returncode}' if ran.returncode > 0 \
            else f'run: signal {-ran.returncode}'
    except subprocess.TimeoutExpired:
        status = 'run: timeout'
    os.unlink(exe)
    return status, messages


def torture(args, work, wyc):
    srcdir, tests = torture_tests(work)
    compilers = {'gcc': args.gcc, 'clang': 'clang-14', 'wyc': wyc}
    sets = TORTURE_OPTIONS if not args.options else [TORTURE_OPTIONS[int(i)] for i in args.options.split(',')]
    results = {}
    unknown = collections.Counter()
    scratch = os.path.join(work, 'suites', 'scratch')
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    with concurrent.futures.ThreadPoolExecutor(args.jobs * args.parallel) as pool:
        futures = {pool.submit(torture_one, cc, t, o,
                               os.path.join(scratch, f'{name}-{i}-{os.path.basename(t)[:-2]}')):
                   (name, os.path.basename(t), o)
                   for name, cc in compilers.items() for t in tests for i, o in enumerate(sets)}
        for f in concurrent.futures.as_completed(futures):
            status, messages = f.result()
            results[futures[f]] = status
            if futures[f][0] == 'wyc':
                for line in messages.splitlines():
                    for m in MESSAGE.finditer(line):
                        if UNKNOWN.match(m.group(2)):
                            unknown[UNKNOWN.match(m.group(2)).group(1)] += 1
    with open(os.path.join(work, 'suites', 'results.tsv'), 'w') as f:
        for (name, test, options), status in sorted(results.items()):
            f.write(f'{name}\t{test}\t{options}\t{status}\n')
    total = len(tests) * len(sets)
    passed = {name: sum(1 for k, v in results.items() if k[0] == name and v == 'pass') for name in compilers}
    causes = collections.Counter()
    examples = {}
    only_wyc = 0
    for t in tests:
        for o in sets:
            t0 = os.path.basename(t)
            if results[('gcc', t0, o)] == 'pass' and results[('clang', t0, o)] == 'pass' \
                    and results[('wyc', t0, o)] != 'pass':
                only_wyc += 1
                causes[results[('wyc', t0, o)]] += 1
                examples.setdefault(results[('wyc', t0, o)], f'{t0} {o}')
    lines = [f'{len(tests)} tests of gcc.c-torture/execute (GCC {srcdir.split("/gcc-")[1].split("/")[0]}) '
             f'x {len(sets)} option sets = {total} runs.', '',
             '| compiler | runs passed |', '| --- | --- |']
    lines += [f'| {name} | {passed[name]} of {total} |' for name in compilers]
    lines += ['', f'Runs that pass with gcc and with clang-14 and fail with wyc: {only_wyc}' + (', by what went wrong first:' if causes else '.'), '']
    lines += [f'- {n} × {cause} (e.g. `{examples[cause]}`)' for cause, n in causes.most_common(30)]
    lines += ['', f'"Unknown option" over all of wyc\'s runs: {sum(unknown.values())}'
              + (': ' + ', '.join(f'`{o}` {n}' for o, n in unknown.most_common()) + '.' if unknown else '.')]
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--wyc', default=os.path.join(ROOT, 'build', 'dist', 'bin', 'wyc'))
    ap.add_argument('--gcc', default='gcc')
    ap.add_argument('--work', default='/var/tmp/wyc-real-builds')
    ap.add_argument('--only', help='comma-separated project names')
    ap.add_argument('--jobs', type=int, default=4, help='make -j for each build')
    ap.add_argument('--parallel', type=int, default=2, help='builds at once')
    ap.add_argument('--reuse-gcc', action='store_true',
                    help="take gcc's results from the last run that has them, building only what has none")
    ap.add_argument('--doc', help='write the table into this Markdown file')
    ap.add_argument('--label', default='latest', help='which table of --doc to write')
    ap.add_argument('--torture', action='store_true', help="run GCC's torture execution tests instead")
    ap.add_argument('--options', help='with --torture: the option sets to run, by number (0-6)')
    args = ap.parse_args()

    if os.geteuid() != 0:
        sys.exit('real-builds.py: run it as root (it installs packages and may add a deb-src line)')
    wyc = os.path.abspath(args.wyc)
    if not os.access(wyc, os.X_OK):
        sys.exit(f'real-builds.py: no driver at {wyc}: build it, or name one with --wyc')
    projects = PROJECTS
    if args.only:
        names = args.only.split(',')
        projects = [p for p in PROJECTS if p.name in names]
        if len(projects) != len(names):
            sys.exit('real-builds.py: known projects: ' + ' '.join(p.name for p in PROJECTS))
    work = os.path.abspath(args.work)
    if os.path.commonpath([work, ROOT]) == ROOT:
        sys.exit('real-builds.py: the work directory must be outside the checkout')
    if args.torture:
        ensure_apt([Project('', '', '', [], '', needs=('gcc-12-source', 'clang-14'))])
        text = torture(args, work, wyc)
        print(text)
        if args.doc:
            write_doc(args.doc, args.label, text, 'sudo python3 scripts/real-builds.py --torture'
                      + (f' --options {args.options}' if args.options else ''))
        return
    ensure_apt(projects)
    srcdirs = {}
    for proj in projects:
        log(f'== fetching {proj.name}')
        srcdirs[proj.name] = fetch(proj, work)

    jobs = []
    with concurrent.futures.ThreadPoolExecutor(args.parallel) as pool:
        for proj in projects:
            cached = cached_gcc(proj, work) if args.reuse_gcc else None
            jobs.append((proj, pool.submit(build, proj, srcdirs[proj.name], wyc, 'wyc', work, args.jobs),
                         cached or pool.submit(build, proj, srcdirs[proj.name], args.gcc, 'gcc', work, args.jobs)))
        rows = []
        for proj, wyc_job, gcc_job in jobs:
            wyc_res = wyc_job.result()
            if isinstance(gcc_job, Result):
                gcc_res = gcc_job
            else:
                gcc_res = gcc_job.result()
                save_gcc(proj, work, gcc_res)
            log(f'== {proj.name}: wyc {cell_build(wyc_res)} {wyc_res.tests}, gcc {gcc_res.tests}, '
                f'{sum(wyc_res.unknown.values())} unknown options')
            rows.append((proj, version_of(srcdirs[proj.name]), wyc_res, gcc_res))
    text = table(rows)
    print(text)
    if args.doc:
        command = 'sudo python3 scripts/real-builds.py' + (' --reuse-gcc' if args.reuse_gcc else '') \
            + (f' --only {args.only}' if args.only else '')
        write_doc(args.doc, args.label, text, command)


def save_gcc(proj, work, res):
    with open(os.path.join(work, 'logs', 'gcc', proj.name, 'result'), 'w') as f:
        f.write(f'{int(res.built)}\n{res.failed_step}\n{res.tests}\n{res.warnings}\n')


def cached_gcc(proj, work):
    try:
        built, step, tests, warnings = (open(os.path.join(work, 'logs', 'gcc', proj.name, 'result')).read()
                                        .split('\n') + [''])[:4]
    except (OSError, ValueError):
        return None
    return Result(built=built == '1', failed_step=step, tests=tests,
                  warnings=int(warnings) if warnings.lstrip('-').isdigit() else -1)


if __name__ == '__main__':
    main()
