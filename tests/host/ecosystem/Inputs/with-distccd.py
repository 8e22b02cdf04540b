"""Runs a command with a distccd on 127.0.0.1 standing for a remote host.

    with-distccd.py DIR COMPILER -- COMMAND...

The daemon serves COMPILER, an absolute path, under its base name, as a host
with the same installation would: DISTCC_CMDLIST maps the name that a client
sends to that path. It listens on a free port of 127.0.0.1, allows that
address alone, and keeps its log (DIR/server/distccd.log) and temporary files
in DIR. COMMAND runs with DISTCC_HOSTS naming the daemon alone, DISTCC_DIR in
DIR, no fallback to a local compile when a remote one fails, and COMPILER's
directory first in PATH. The daemon and its children are stopped when
COMMAND ends, whatever happens; the exit status is COMMAND's.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

JOBS = 8


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def listening(port):
    try:
        with socket.create_connection(('127.0.0.1', port), timeout=1):
            return True
    except OSError:
        return False


def closed_to_others(path):
    """The first directory on the way to path, or path itself, that others
    cannot search or run; None if there is none."""
    path = os.path.realpath(path)
    way = [path]
    while way[0] != os.path.dirname(way[0]):
        way.insert(0, os.path.dirname(way[0]))
    return next((p for p in way if not os.stat(p).st_mode & 0o001), None)


def start_daemon(server, compiler, log):
    """Starts distccd on a free port; returns (process, port)."""
    env = dict(os.environ, DISTCC_CMDLIST=os.path.join(server, 'commands'),
               TMPDIR=os.path.join(server, 'tmp'))
    # Another program may take the port between the probe and the bind.
    for _ in range(5):
        port = free_port()
        daemon = subprocess.Popen(
            ['distccd', '--daemon', '--no-detach', '--listen', '127.0.0.1', '--allow', '127.0.0.1',
             '--port', str(port), '--jobs', str(JOBS), '--log-level=info', '--log-file=' + log],
            env=env, stdin=subprocess.DEVNULL, start_new_session=True)
        for _ in range(100):
            if daemon.poll() is not None:
                break
            if listening(port):
                return daemon, port
            time.sleep(0.1)
        stop(daemon)
    sys.exit('with-distccd: distccd did not start; see ' + log)


def stop(daemon):
    # The daemon leads its own process group, its children in it: one signal
    # to the group ends them all.
    if daemon.poll() is None:
        try:
            os.killpg(daemon.pid, signal.SIGTERM)
            daemon.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(daemon.pid, signal.SIGKILL)
            daemon.wait()
        except ProcessLookupError:
            pass


def main():
    args = sys.argv[1:]
    if len(args) < 4 or args[2] != '--':
        sys.exit(__doc__)
    top, compiler, command = os.path.abspath(args[0]), args[1], args[3:]
    server, client = os.path.join(top, 'server'), os.path.join(top, 'client')
    for d in (client, os.path.join(client, 'tmp')):
        os.makedirs(d)
    # Run by root, distccd gives up root for an account of its own before it
    # opens its log: that account must be able to write there, and to reach
    # the compiler. Where the build lies behind a directory closed to others
    # (a checkout in root's home), the "remote host" gets an installation of
    # its own, as a real one would: a copy of the driver's whole prefix in a
    # directory open to it, gone at the end.
    remote = None
    served = compiler
    if os.geteuid() == 0 and (closed_to_others(compiler) or closed_to_others(top)):
        remote = tempfile.mkdtemp(prefix='wyc-distccd-')
        os.chmod(remote, 0o755)
        prefix = os.path.dirname(os.path.dirname(os.path.realpath(compiler)))
        shutil.copytree(prefix, os.path.join(remote, 'prefix'), symlinks=True)
        served = os.path.join(remote, 'prefix', os.path.relpath(os.path.realpath(compiler), prefix))
        work = os.path.join(remote, 'server')
    else:
        work = server
    for d in (work, os.path.join(work, 'tmp')):
        os.makedirs(d, exist_ok=True)
        if os.geteuid() == 0:
            os.chmod(d, 0o1777)
    with open(os.path.join(work, 'commands'), 'w') as f:
        f.write(served + '\n')

    # A termination of this script stops the daemon too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    daemon, port = start_daemon(work, served, os.path.join(work, 'distccd.log'))
    try:
        env = dict(os.environ, DISTCC_HOSTS=f'127.0.0.1:{port}/{JOBS}', DISTCC_DIR=client,
                   DISTCC_FALLBACK='0', TMPDIR=os.path.join(client, 'tmp'),
                   PATH=os.path.dirname(compiler) + os.pathsep + os.environ.get('PATH', ''))
        status = subprocess.call(command, env=env)
    finally:
        stop(daemon)
        if remote:
            shutil.copytree(work, server, ignore=shutil.ignore_patterns('tmp'))
            shutil.rmtree(remote, ignore_errors=True)
    sys.exit(status)


main()
