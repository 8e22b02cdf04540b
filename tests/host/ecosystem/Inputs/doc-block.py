"""Prints the fenced code block of a Markdown page whose first line is
"# NAME: ...": the tests use the files that the page gives users to copy,
exactly as it gives them.

    doc-block.py PAGE NAME
"""
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page, name = sys.argv[1:]
    block = None
    for line in open(page, encoding='utf-8'):
        if block is None:
            if line.startswith('```'):
                block = []
        elif line.startswith('```'):
            if block and block[0].startswith(f'# {name}:'):
                sys.stdout.write(''.join(block))
                return
            block = None
        else:
            block.append(line)
    sys.exit(f'{page}: no code block starts with "# {name}:"')


main()
