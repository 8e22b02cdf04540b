#!/usr/bin/env python3
"""A row of an option table that names a code the settings' registry does
not have must not compile: for each table, a copy of the tables with one
such row added is compiled, and must fail with that table's message, while
the tables as they are compile.

usage: unknown_code.py COMPILER SOURCE_DIR [FLAGS...]
"""
import os
import subprocess
import sys
import tempfile

TABLES = ('main_optmap', 'environ_optmap', 'producer_optmap', 'compat_optmap',
          'compat_producer_optmap')


def compile_errors(compiler, flags, source_dir, text, work):
    path = os.path.join(work, 'tables.cpp')
    with open(path, 'w') as f:
        f.write(text)
    done = subprocess.run([compiler, *flags, '-std=c++20', '-fsyntax-only',
                           '-I' + os.path.join(source_dir, 'src'), path],
                          capture_output=True, text=True)
    return done.returncode, done.stderr


def main():
    compiler, source_dir, flags = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(os.path.join(source_dir, 'src', 'options', 'tables.cpp')) as f:
        tables = f.read()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        status, errors = compile_errors(compiler, flags, source_dir, tables, work)
        if status != 0:
            failures.append('the tables as they are do not compile:\n' + errors)
        for table in TABLES:
            head = 'optmap %s[] = {\n' % table
            if head not in tables:
                failures.append('%s: not found' % table)
                continue
            faulty = tables.replace(head, head + '    {"-faulty", "1ZZ", nullptr},\n', 1)
            status, errors = compile_errors(compiler, flags, source_dir, faulty, work)
            message = 'a row of %s names an unknown code' % table
            if status == 0 or message not in errors:
                failures.append('%s with a row naming ZZ: %s' % (
                    table, 'compiled' if status == 0 else 'failed otherwise:\n' + errors))
    for failure in failures:
        print(failure)
    if failures:
        sys.exit(1)
    print('each of the %d tables refuses a row naming an unknown code' % len(TABLES))


if __name__ == '__main__':
    main()
