"""Runs a tool while, beside it in the same directory, a clean-up removes
./*.tmp over and over, as a test suite running in a parallel build does.

    globs.py COMMAND...

The tool must succeed as alone; the clean-up must have seen the tool's
temporary output (a hidden file, listed only with -a) at least once, which
shows that the two ran side by side.
"""
import os
import re
import subprocess
import sys

tool = subprocess.Popen(sys.argv[1:])
seen = set()
while tool.poll() is None:
    seen |= {n for n in os.listdir('.') if n.endswith('.tmp')}
    subprocess.run(['sh', '-c', 'rm -f ./*.tmp'])
status = tool.wait()
hidden = sorted(n for n in seen if re.fullmatch(r'\..+-[0-9a-zA-Z]{8}\.tmp', n))
print('status %d; temporaries seen: %s' % (status, ', '.join(
    re.sub(r'-[0-9a-zA-Z]{8}\.tmp$', '-XXXXXXXX.tmp', n) for n in sorted(seen)) or 'none'))
sys.exit(0 if status == 0 and hidden and hidden == sorted(seen) else 1)
