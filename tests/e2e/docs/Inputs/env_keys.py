"""Checks that wyc-env(5) documents every key of the environment table.

usage: env_keys.py TABLES_CPP PAGE

The keys are read from the rows of environ_optmap in the driver's option
tables ("\\+FLAG $", "?NUVOPT $"...; the catch-all rows hold none) and from
the environment column of the settings' registry that the table includes
(ENV_LIST("NUVC"), ENV_OPTIONS("FLAG_NUVC")...). PAGE is
wyc-env(5) rendered with its formatting kept; a key counts as documented when
it stands in bold in the KEYS section.
"""
import os
import re
import sys

sys.path.insert(0, __file__.rsplit('/', 1)[0])
from man_options import body_lines  # noqa: E402


def table_keys(path):
    with open(path) as f:
        source = f.read()
    table = source[source.index('environ_optmap[]'):]
    table = table[:table.index('};')]
    keys = set()
    for pattern in re.findall(r'\{"((?:[^"\\]|\\.)*)",', table):
        m = re.fullmatch(r'(?:\\\\\+|\\\\\?|\?|>|<)([A-Z0-9_]+) \$', pattern)
        if m:
            keys.add(m.group(1))
    # The registry's rows, named by an include relative to the source root.
    root = os.path.dirname(os.path.dirname(os.path.abspath(path)))
    for name in re.findall(r'#include "([^"]+)"', table):
        with open(os.path.join(root, name)) as f:
            rows = re.sub(r'//.*', '', f.read())
        keys.update(re.findall(r'\bENV_[A-Z_]+\("([A-Z0-9_]+)"', rows))
    return keys


def page_keys(path):
    words = set()
    for _, heading, text, bold in body_lines(path):
        if heading == 'KEYS':
            run = ''.join(c if b else ' ' for c, b in zip(text, bold))
            words.update(re.findall(r'[A-Z][A-Z0-9_]*', run))
    return words


def main():
    keys = table_keys(sys.argv[1])
    if len(keys) < 30:
        sys.exit('only %d keys found in %s' % (len(keys), sys.argv[1]))
    missing = sorted(keys - page_keys(sys.argv[2]))
    for key in missing:
        print('not documented: ' + key)
    if missing:
        sys.exit(1)
    print('%d keys, each documented' % len(keys))


if __name__ == '__main__':
    main()
