"""Interrupts the driver at every moment where it may block, with SIGINT and
with SIGTERM, and prints one line per case: how the run ended, what it said
on standard error and what it left in its temporary directory.

usage: interrupts.py WYCDIR DRIVER TOOL-OPTIONS...   (run in an empty directory)
"""
import os
import signal
import subprocess
import sys
import threading
import time

wycdir, driver, tools = sys.argv[1], sys.argv[2], sys.argv[3:]
work = os.getcwd()
tmp = os.path.join(work, 'tmp')


def wait_until(ready, timeout=20.0):
    end = time.monotonic() + timeout
    while not ready():
        if time.monotonic() > end:
            return False
        time.sleep(0.02)
    return True


def blocked_on(pid, path):
    """The process has path open and sleeps (in a read, a poll or a wait)."""
    try:
        fds = os.listdir('/proc/%d/fd' % pid)
        opened = any(os.readlink('/proc/%d/fd/%s' % (pid, fd)) == path for fd in fds)
        with open('/proc/%d/stat' % pid) as f:
            state = f.read().rsplit(')', 1)[1].split()[0]
    except OSError:
        return False
    return opened and state == 'S'


def writer(fifo, text, done):
    """Opens the FIFO for writing, writes text and holds it open until done."""
    fd = os.open(fifo, os.O_WRONLY)
    os.write(fd, text.encode())
    done.wait()
    os.close(fd)


def fifo(name):
    path = os.path.join(work, name)
    if os.path.exists(path):
        os.unlink(path)
    os.mkfifo(path)
    return path


def in_tmp(prefix):
    return any(n.startswith(prefix) for n in os.listdir(tmp))


def standin_log_has(log, text):
    def ready(pid):
        try:
            with open(log) as f:
                return text in f.read()
        except OSError:
            return False
    return ready


def case(name, sig, args, feed=None, ready=None, env=None):
    os.makedirs(tmp, exist_ok=True)
    done = threading.Event()
    feeder = None
    if feed:
        feeder = threading.Thread(target=writer, args=(*feed, done))
        feeder.start()
    proc = subprocess.Popen([driver, '-temp', tmp] + args,
                            env=dict(os.environ, WYCDIR=wycdir, **(env or {})),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    got_there = wait_until(lambda: ready(proc.pid))
    proc.send_signal(sig)
    try:
        _, err = proc.communicate(timeout=20)
        ending = 'status %d' % proc.returncode
    except subprocess.TimeoutExpired:
        proc.kill()
        _, err = proc.communicate()
        ending = 'hung'
    done.set()
    if feeder:
        # A writer still waiting for a reader is let go by one.
        try:
            os.close(os.open(feed[0], os.O_RDONLY | os.O_NONBLOCK))
        except OSError:
            pass
        feeder.join()
    said = err.decode().strip().replace(wycdir, 'WYCDIR').replace('\n', ' | ') or 'nothing'
    left = ' '.join(sorted(os.listdir(tmp))) or 'nothing'
    print('%s %s: %s%s; said %s; left %s' % (
        name, signal.Signals(sig).name, '' if got_there else 'never blocked; ',
        ending, said, left))


open('x.c', 'w').close()
for sig in (signal.SIGINT, signal.SIGTERM):
    # An environment that is a FIFO nobody opens for writing.
    env = fifo('never.env')
    case('environment-open', sig, ['-Y' + env, 'x.c'],
         ready=lambda pid: blocked_on(pid, env))
    # One whose writer has sent a line and part of the next, then stalls:
    # the first line has made the start-up file, which must go.
    env = fifo('stalled.env')
    case('environment-read', sig, ['-Y' + env, 'x.c'],
         feed=(env, '+LINE_START "#define A 1"\n+LINE_'),
         ready=lambda pid: in_tmp('ts') and blocked_on(pid, env))
    # A tool that hangs.
    log = os.path.join(work, 'standin-%s.log' % sig.name)
    case('tool', sig, tools + ['x.c'],
         env={'WYC_STANDIN_SLEEP': 'nld=60', 'WYC_STANDIN_LOG': log},
         ready=standin_log_has(log, '/nld'))
    with open(log) as f:
        print('  tool log:', ' | '.join(l.split()[0].rsplit('/', 1)[-1] if '/' in l.split()[0]
                                        else l.strip() for l in f))
    # A built-in command reading an archive whose writer stalls mid-member.
    archive = fifo('stalled.ta')
    case('builtin', sig, [archive],
         feed=(archive, '!NUV\n+ 100 x.j\nthe first bytes'),
         ready=lambda pid: blocked_on(pid, archive) and in_tmp('wyc'))
