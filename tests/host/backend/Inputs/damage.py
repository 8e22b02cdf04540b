"""Damages a capsule in every way of a table (one byte flipped at a
position, the file cut at a length or made longer) and gives each damaged
copy to every tool that reads capsules, each run in a directory of its own.

    damage.py sealed|plain CAPSULE BINDIR GOOD

A sealed capsule is refused every time, with one message naming the file as
a damaged capsule, status 1 and nothing left. Nothing vouches for a plain one
(clang's bitcode): a tool may take it (status 0, its output written) or refuse
it (status 1, its last message naming the file, nothing left), but never
crashes; LLVM may warn first of what it meets, a processor it does not know.
GOOD is an undamaged capsule for the runs that read two.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (label, the damaged file's name, the command; {bin} is the tool directory).
# The ways of reading that differ for a sealed capsule; a plain one is read
# whole by each, and the first four cover it.
READERS = (
    ('nld', 'x.j', ['{bin}/nld', '-o', 'out.t', 'x.j']),
    ('nld, a library', 'libx.nuv', ['{bin}/nld', '-L.', '-lx', '-o', 'out.t', 'good.j']),
    ('xlat386', 'x.t', ['{bin}/xlat386', '-c', 'x.t', 'out.o']),
    ('nview', 'x.j', ['{bin}/nview', 'x.j', 'out.p']),
    ('nld, merged second', 'x.j', ['{bin}/nld', '-o', 'out.t', 'good.j', 'x.j']),
    ('xlat386, both', 'x.t', ['{bin}/xlat386', '-c', '-S', 'x.t', 'out.o', 'out.s']),
)
PLAIN_READERS = 4
OUTPUTS = {'out.t', 'out.o', 'out.s', 'out.p'}


def sealed_cases(size):
    """Every field of the header, the first bytes of the bitcode and its end;
    cuts inside the header, at its end and in the bitcode; bytes added."""
    positions = (0, 1, 3, 4, 7, 8, 9, 11, 12, 13, 15, 16, 19, 20, 23, 24, 28, 31, 32, 33, 35, 40,
                 size // 2, size - 4, size - 1)
    for at in positions:
        for mask in (0x01, 0x80, 0xff):
            yield 'byte %d ^ 0x%02x' % (at, mask), ('flip', at, mask)
    for length in (0, 1, 3, 4, 8, 11, 12, 20, 24, 31, 32, 33, 36, size // 2, size - 4, size - 1):
        yield 'cut at %d' % length, ('cut', length)
    for extra in (1, 4):
        yield '%d bytes added' % extra, ('add', extra)


def plain_cases(size):
    """A byte in every few, whole and in part: LLVM's reader crashes or aborts
    on a good share of these."""
    for at in range(0, size, 7):
        yield 'byte %d ^ 0x80' % at, ('flip', at, 0x80)
    for at in range(2, size, 13):
        yield 'byte %d ^ 0xff' % at, ('flip', at, 0xff)
    for length in (0, 2, 4, 8, 20, size // 3, size // 2, size - 4):
        yield 'cut at %d' % length, ('cut', length)


def damaged(data, how):
    if how[0] == 'flip':
        changed = bytearray(data)
        changed[how[1]] ^= how[2]
        return bytes(changed)
    if how[0] == 'cut':
        return data[:how[1]]
    return data + b'\0' * how[1]


def run(kind, data, bindir, good, case, reader):
    label, how = case
    name, name_in, words = reader
    work = tempfile.mkdtemp(dir='.', prefix='case-')
    try:
        with open(os.path.join(work, name_in), 'wb') as f:
            f.write(damaged(data, how))
        shutil.copyfile(good, os.path.join(work, 'good.j'))
        done = subprocess.run([w.format(bin=bindir) for w in words], cwd=work,
                              capture_output=True, text=True, errors='replace', timeout=120)
        tool = os.path.basename(words[0])
        left = set(os.listdir(work)) - {name_in, 'good.j'}
        lines = done.stderr.splitlines()
        named = r'%s: error: (\./)?%s' % (re.escape(tool), re.escape(name_in))
        wrong = []
        if done.returncode not in (0, 1):
            wrong.append('status %d' % done.returncode)
        elif done.returncode == 1:
            pattern = named + (' is a damaged capsule: .+' if kind == 'sealed' else '[: ].+')
            if (not lines or not re.fullmatch(pattern, lines[-1])
                    or (kind == 'sealed' and len(lines) != 1)):
                wrong.append('said %r' % done.stderr)
            if left:
                wrong.append('left %s' % ', '.join(sorted(left)))
        elif kind == 'sealed':
            wrong.append('took it')
        elif not left & OUTPUTS:
            wrong.append('status 0 without its output')
        return ['[%s] %s: %s' % (name, label, '; '.join(wrong))] if wrong else []
    finally:
        shutil.rmtree(work)


def main():
    kind, capsule, bindir, good = sys.argv[1:]
    with open(capsule, 'rb') as f:
        data = f.read()
    cases = list((sealed_cases if kind == 'sealed' else plain_cases)(len(data)))
    readers = READERS if kind == 'sealed' else READERS[:PLAIN_READERS]
    jobs = [(case, reader) for case in cases for reader in readers]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        wrong = [w for ws in pool.map(lambda job: run(kind, data, bindir, good, *job), jobs)
                 for w in ws]
    for line in wrong:
        print(line)
    for reader in readers:
        print('%s: %s' % (reader[0], 'wrong' if any(w.startswith('[%s]' % reader[0]) for w in wrong)
                          else 'every damaged %s capsule refused' % kind if kind == 'sealed'
                          else 'no crash'))
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
