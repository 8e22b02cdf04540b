"""Writes the hostile inputs of hostile.test into the current directory.

big.ta      an archive recording one option word of a million characters
big.env     an environment whose one setting line has a million characters
long        a directory path of more than 5,000 characters (never made: no
            system call takes a path that long)
rand.env    64 KiB of random bytes (the same ones every time)
"""
import random

word = '-Wl,' + 'a' * 1000000
with open('big.ta', 'w') as f:
    f.write('!NUV\n-\n%s\n' % word)
with open('big.env', 'w') as f:
    f.write('+FLAG "%s"\n' % word)
long = '/'.join(['d' * 200] * 26)
with open('long', 'w') as f:
    f.write(long)
with open('rand.env', 'wb') as f:
    f.write(random.Random(11).randbytes(65536))
