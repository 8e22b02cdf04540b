"""A test installation whose tools are all the recording stand-in, made from
the list of roles the stand-in gives itself (wyc-standin --roles), so that a
role added there is installed everywhere.
"""
import collections
import os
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
