"""For each row of the driver's compilation-mode table, a small C file that
breaks it, compiled with the row's =check, =warn and =dont options: the
compile must fail with the row's diagnostic, warn with it, or be silent, as
the table says. printf=check and =warn write the same line, so both warn.

    rows.py <wyc command...>

Each case: (option name, diagnostic text looked for, C source, outcomes for
check, warn, dont), an outcome being 'error', 'warning' or 'clean'.
"""
import os
import subprocess
import sys
import tempfile

STRICT = ('error', 'warning', 'clean')
FORMAT = ('warning', 'warning', 'clean')

CASES = [
    ('complete_struct', "struct 'opaque' is never completed",
     'struct opaque;\nstruct opaque *handle(void);\n', STRICT),
    ('convert_all', "implicit conversion loses integer precision",
     'int narrow(long x) { return x; }\n', STRICT),
    ('convert_int', "explicit conversion from 'long' to 'int'",
     'int narrow(long x) { return (int)x; }\n', STRICT),
    ('convert_int_explicit', "explicit conversion from 'long' to 'int'",
     'int narrow(long x) { return (int)x; }\n', STRICT),
    ('convert_int_implicit', "implicit conversion loses integer precision",
     'int narrow(long x) { return x; }\n', STRICT),
    ('convert_int_ptr', "incompatible integer to pointer conversion",
     'int *address(void) { return 4096; }\n', STRICT),
    ('convert_ptr', "incompatible pointer types",
     'char *bytes(int *p) { return p; }\n', STRICT),
    ('discard_all', "the value that the call of 'count' returns is discarded",
     'int count(void);\nvoid caller(void) { count(); }\n', STRICT),
    ('discard_func_ret', "the value that the call of 'count' returns is discarded",
     'int count(void);\nvoid caller(void) { count(); }\n', STRICT),
    ('unused_static', "unused function 'helper'",
     'static int helper(void) { return 1; }\nint visible(void) { return 2; }\n', STRICT),
    ('discard_value', "expression result unused",
     'void nothing(int x) { x + 1; }\n', STRICT),
    ('variable', "is uninitialized when used here",
     'int unset(void) { int x; return x; }\n', STRICT),
    ('weak_proto', "this function declaration is not a prototype",
     'int old();\n', STRICT),
    ('implicit_func', "implicit declaration of function 'undeclared'",
     'int caller(void) { return undeclared(); }\n', STRICT),
    ('interface_decl', "incompatible redeclaration of library function 'strlen'",
     'double strlen(int);\n', STRICT),
    ('void_ret', "should not return a value",
     'void nothing(void) { return 1; }\n', STRICT),
    ('printf', "format specifies type 'int'",
     'int printf(const char *, ...);\nvoid say(void) { printf("%d\\n", "text"); }\n', FORMAT),
    ('unreached', "code will never be executed",
     'int twice(int x) { return x; x++; }\n', STRICT),
    ('fall_thru', "unannotated fall-through between switch labels",
     'int fall(int x) {\n  switch (x) {\n  case 1: x++;\n  case 2: return x;\n  }\n  return 0;\n}\n', STRICT),
]


def outcome(rc, text, wanted):
    lines = [l for l in text.splitlines() if wanted in l]
    if rc != 0:
        return 'error' if any(': error: ' in l for l in lines) else 'failed: ' + text
    if any(': warning: ' in l for l in lines):
        return 'warning'
    return 'clean' if not lines else 'unexpected: ' + text


def main():
    wyc = sys.argv[1:]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for name, wanted, source, expected in CASES:
            path = os.path.join(work, name + '.c')
            with open(path, 'w') as f:
                f.write(source)
            for setting, want in zip(('check', 'warn', 'dont'), expected):
                cmd = wyc + ['-X:%s=%s' % (name, setting), '-c', path, '-o', os.path.join(work, 'out.o')]
                done = subprocess.run(cmd, capture_output=True, text=True)
                got = outcome(done.returncode, done.stderr, wanted)
                mark = 'ok' if got == want else 'FAIL'
                if got != want:
                    failures += 1
                print('%s %s=%s: %s (expected %s)' % (mark, name, setting, got, want))
    print('%d passed, %d failed' % (len(CASES) * 3 - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
