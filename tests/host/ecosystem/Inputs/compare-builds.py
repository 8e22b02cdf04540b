"""Compares two builds of one project, file by file.

    compare-builds.py A B                  every file, byte for byte
    compare-builds.py --objects A B        the objects alone, which may also
                                           differ in their file symbol

Each file under A must be under B, at the same place, and B must hold no
other. A compile of the preprocessed text on another host (distcc's) names the
temporary file it compiled there in the object's file symbol (STT_FILE), and
nothing else: with --objects an object that differs is compared again with
that symbol renamed as in A, both sides rewritten by objcopy alike.

Prints one line of counts and one line for each file that differs otherwise;
exits 1 if any does.
"""
import os
import subprocess
import sys
import tempfile


def files_under(top, objects_only):
    found = set()
    for d, _, names in os.walk(top):
        for n in names:
            if not objects_only or n.endswith('.o'):
                found.add(os.path.relpath(os.path.join(d, n), top))
    return found


def same_bytes(a, b):
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        return fa.read() == fb.read()


def file_symbols(obj):
    out = subprocess.run(['readelf', '-sW', obj], check=True, capture_output=True, text=True).stdout
    return [f[7] for f in (line.split() for line in out.splitlines()) if len(f) == 8 and f[3] == 'FILE']


def same_but_file_symbol(a, b, scratch):
    names_a, names_b = file_symbols(a), file_symbols(b)
    if len(names_a) != len(names_b):
        return False
    renames = [f'--redefine-sym={nb}={na}' for na, nb in zip(names_a, names_b) if na != nb]
    if not renames:
        return False
    a2, b2 = os.path.join(scratch, 'a.o'), os.path.join(scratch, 'b.o')
    subprocess.run(['objcopy', a, a2], check=True)
    subprocess.run(['objcopy', *renames, b, b2], check=True)
    return same_bytes(a2, b2)


def main():
    args = sys.argv[1:]
    objects_only = args[:1] == ['--objects']
    if objects_only:
        args = args[1:]
    if len(args) != 2:
        sys.exit(__doc__)
    top_a, top_b = args
    in_a, in_b = files_under(top_a, objects_only), files_under(top_b, objects_only)
    bad = [f'only in {top_a}: {f}' for f in sorted(in_a - in_b)]
    bad += [f'only in {top_b}: {f}' for f in sorted(in_b - in_a)]
    identical = renamed = 0
    with tempfile.TemporaryDirectory() as scratch:
        for f in sorted(in_a & in_b):
            a, b = os.path.join(top_a, f), os.path.join(top_b, f)
            if same_bytes(a, b):
                identical += 1
            elif objects_only and same_but_file_symbol(a, b, scratch):
                renamed += 1
            else:
                bad.append(f'differs: {f}')
    kind = 'objects' if objects_only else 'files'
    line = f'{len(in_a)} {kind}: {identical} identical'
    if objects_only:
        line += f', {renamed} differ in the file symbol alone'
    print(line + f', {len(bad)} otherwise')
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


main()
