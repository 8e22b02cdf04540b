"""Checks that standard input holds only well-formed messages of the driver:
one line each, "wyc: ", a severity word, ": ", a text and a full stop. Prints
how many there were of each severity."""
import re
import sys

shape = re.compile(rb'wyc: (Fatal|Internal|Error|Option interpreter|Warning|Information): .*\.')
counts = {}
for line in sys.stdin.buffer.read().split(b'\n')[:-1]:
    m = shape.fullmatch(line)
    if not m:
        sys.exit('not a message: %r' % line[:200])
    counts[m.group(1)] = counts.get(m.group(1), 0) + 1
print('well-formed messages:', sum(counts.values()))
