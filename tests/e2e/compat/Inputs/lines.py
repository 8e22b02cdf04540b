"""Shows the commands of runs for a table of cases: each command of the
tools named, with the installation's directory written W, the run's
temporary directory T, and the producer's standard words (portability file,
start-up file, include directories) and the capsule linker's left out; the
driver's messages, and the lines "== case" that head each case, as they are.

usage: lines.py WYCDIR TEMP TOOL... < OUTPUT
"""
import os
import re
import sys

wycdir, temp, tools = sys.argv[1], sys.argv[2], set(sys.argv[3:])
standard = {
    'W/nuv/include/startup/Bounds.ansi/default.pf', '-fW/nuv/include/startup/Modes/Xc',
    '-IW/nuv/include/include/ansi.api', '-IW/nuv/include/startup/Modes',
    '-IW/nuv/include/startup/Bounds.ansi', 'W/nuv/include/startup/Zel/zel_db',
    '-LW/lin_i386/lib', '-lansi',
}
for line in sys.stdin:
    line = line.rstrip('\n')
    if line.startswith(('wyc:', '== ')):
        print(line)
        continue
    line = re.sub(re.escape(temp) + r'/wyc[^/ ]+', 'T', line.replace(wycdir, 'W'))
    words = line.split()
    if words and os.path.basename(words[0]) in tools:
        print(' '.join([os.path.basename(words[0]) + ':'] + [w for w in words[1:] if w not in standard]))
