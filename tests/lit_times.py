"""lit keeps a suite's test times in <exec root>/.lit_test_times.txt, read
whole when a run starts and written whole when it ends. CTest starts one
lit run per test file, side by side, so that one run would read what another
is writing, and stop on the torn line. The file is made a link to /dev/null,
which every run reads as empty and writes into to no effect; CTest orders
the tests by their times itself.
"""
import os


def discard(exec_root):
    path = os.path.join(exec_root, '.lit_test_times.txt')
    if os.path.islink(path) and os.readlink(path) == os.devnull:
        return
    os.makedirs(exec_root, exist_ok=True)
    link = '%s.%d' % (path, os.getpid())
    os.symlink(os.devnull, link)
    os.replace(link, path)
