"""Checks that docs/options.md gives every two-letter code of the settings'
registry, with its setting, and no code the registry does not have.

usage: option_codes.py REGISTRY_DEF OPTIONS_MD

The registry's rows are STRING(setting, "XY", ...), FLAG(...), LIST(...) and
PROCEDURE("XY", function, ...); the document's are the rows | `XY` |
`setting` | of its tables under ### Flags, ### Lists, ### Strings and
### Procedures.
"""
import re
import sys

KINDS = {'FLAG': 'Flags', 'LIST': 'Lists', 'STRING': 'Strings', 'PROCEDURE': 'Procedures'}


def registry_codes(path):
    with open(path) as f:
        rows = re.sub(r'//.*', '', f.read())
    codes = set()
    for kind, setting, code in re.findall(r'^(STRING|FLAG|LIST)\((\w+),\s*"(\w*)"', rows, re.M):
        if code:
            codes.add((KINDS[kind], code, setting))
    for code, function in re.findall(r'^PROCEDURE\("(\w+)",\s*(\w+)', rows, re.M):
        codes.add((KINDS['PROCEDURE'], code, function))
    return codes


def document_codes(path):
    codes = set()
    section = None
    with open(path) as f:
        for line in f:
            m = re.match(r'### (\w+)', line)
            if m:
                section = m.group(1)
                continue
            m = re.match(r'\| `(\w\w)` \| `(\w+)` \|', line)
            if m and section in KINDS.values():
                codes.add((section, m.group(1), m.group(2)))
    return codes


def main():
    registry = registry_codes(sys.argv[1])
    if len(registry) < 100:
        sys.exit('only %d codes found in %s' % (len(registry), sys.argv[1]))
    document = document_codes(sys.argv[2])
    failed = False
    for kind, code, name in sorted(registry - document):
        print('not documented: %s %s (%s)' % (kind, code, name))
        failed = True
    for kind, code, name in sorted(document - registry):
        print('not in the registry: %s %s (%s)' % (kind, code, name))
        failed = True
    if failed:
        sys.exit(1)
    print('%d codes, each documented' % len(registry))


if __name__ == '__main__':
    main()
