"""A test installation whose tools are all the recording stand-in, made from
the list of roles the stand-in gives itself (wyc-standin --roles), so that a
role added there is installed everywhere.
"""
import collections
import fcntl
import os
import shutil
import subprocess

Role = collections.namedtuple('Role', 'path name key letter')


def roles(standin):
    """The stand-in's roles: path in the installation, name, environment key
    and tool letter."""
    listing = subprocess.run([standin, '--roles'], capture_output=True, text=True, check=True)
    found = []
    for line in listing.stdout.splitlines():
        path, key, letter = line.split()
        found.append(Role(path, os.path.basename(path), key, letter))
    return found


def outside_tree(found):
    """The roles that the driver does not find in the tree by itself: an
    environment or the -E options name them."""
    return [r for r in found if not r.path.startswith('lin_i386/')]


def make(root, standin):
    """Every role a link to the stand-in under root, and an empty environment
    directory; gives back the roles."""
    found = roles(standin)
    for role in found:
        link = os.path.join(root, role.path)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(standin, link)
    os.makedirs(os.path.join(root, 'lin_i386', 'env'), exist_ok=True)
    return found


def holds(root, standin, found):
    """Whether root is exactly what make gives: the links, the directories
    they are in and an empty environment directory, nothing else."""
    want = {'lin_i386', os.path.join('lin_i386', 'env')}
    for role in found:
        want.add(role.path)
        want.add(os.path.dirname(role.path))
    have = set()
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            have.add(os.path.relpath(os.path.join(top, name), root))
    if have != want:
        return False
    return all(os.path.islink(os.path.join(root, r.path)) and
               os.readlink(os.path.join(root, r.path)) == standin for r in found)


def shared(root, standin):
    """The installation that tests running at once all read, made by the
    first run that finds it missing or changed (a new list of roles, another
    stand-in, a test that wrote into it) and left alone by the others: the
    check and the making take turns under a lock, and a new installation is
    put in place whole. Gives back the roles."""
    found = roles(standin)
    with open(root + '.lock', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isdir(root) and holds(root, standin, found):
            return found
        fresh = root + '.new'
        shutil.rmtree(fresh, ignore_errors=True)
        make(fresh, standin)
        shutil.rmtree(root, ignore_errors=True)
        os.rename(fresh, root)
    return found
