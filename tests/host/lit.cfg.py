# Host tests: the driver with the real tool chain of this machine behind it
# (the build's dist/ tree, read through the environment "host"): real
# compiles, real programs run, compared with the system C compiler's.
import os

import lit.formats

config.name = 'wyc-host'
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = ['.test']
config.excludes = ['Inputs']
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = config.wyc_host_binary

for var in ('WYCOPTS', 'WYCENV', 'WYCDIR', 'TMPDIR', 'CFLAGS', 'CPPFLAGS', 'LDFLAGS',
            'LIBRARY_PATH', 'C_INCLUDE_PATH', 'CPATH', 'GCC_EXEC_PREFIX'):
    config.environment.pop(var, None)
os.environ['LIT_PRESERVES_TMP'] = '1'
# Diagnostics are compared as text: no colours, whatever the terminal.
config.environment['TERM'] = 'dumb'

tree = config.wyc_tree
bindir = os.path.join(tree, 'lin_i386', 'bin')

config.substitutions.append((r'(?<![\w/.-])FileCheck\b', config.filecheck))
command_start = (r'(^|[|&;(]\s*|%dbg\([^)]*\)\s*)'
                 r'((?:env(?:\s+(?:"[^"]*"|\'[^\']*\'|[A-Za-z_]\w*=\S*))*\s+)?)')
config.substitutions.append((command_start + r'not(?=\s)', r'\g<1>\g<2>' + config.not_tool))
# Longer names before their prefixes.
config.substitutions.append(('%wycbin', config.wyc))
config.substitutions.append(('%wycdist', config.wyc_dist))
config.substitutions.append(('%tree', tree))
config.substitutions.append(('%bindir', bindir))
config.substitutions.append(('%wyc', 'env WYCDIR=%s %s -Yhost' % (tree, config.wyc)))
config.substitutions.append(('%cc', config.system_cc))
config.substitutions.append(('%clang_include', os.path.join(config.clang_resource_dir, 'include')))
# The clang whose driver the producer runs in process, to compare with.
config.substitutions.append(('%clang', config.clang))
config.substitutions.append(('%python', config.python))
config.substitutions.append(('%inputs', os.path.join(os.path.dirname(__file__), 'Inputs')))
config.substitutions.append(('%projects', os.path.join(config.wyc_source_root, 'tests', 'projects')))
# The sanitized build's tools reserve memory and stack as no plain tool
# does: tests that limit them are for the plain build.
if config.wyc_sanitize.upper() in ('ON', '1', 'TRUE', 'YES'):
    config.available_features.add('sanitized')
# Tests that hide a file of the system's from the tools (a private mount
# namespace) need root.
if os.geteuid() == 0 and os.path.exists('/usr/bin/unshare'):
    config.available_features.add('mount-namespace')


# The compatible options send the producer and the installer words of
# clang's and gcc's (COMPAT-INTERFACE.md): tests that need the tools to take
# them require these features, found by asking the tools themselves.
def _tools_take(commands):
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, 'p.c'), 'w').close()
        for cmd in commands:
            words = [os.path.join(bindir, cmd[0])] + cmd[1:]
            if subprocess.run(words, cwd=work, capture_output=True).returncode != 0:
                return False
    return True


# The producer takes clang's options (-std=, -W, -O, dependency files...).
if _tools_take([['nuvc', 'p.c', 'p.j', '-rp.e', '-nepc', '-std=c11', '-Wall', '-O2', '-MD',
                 '-MFp.d', '-object=p.o', '-pthread']]):
    config.available_features.add('producer-compat')
# The installer takes the -Wa, words of its integrated assembler.
if _tools_take([['nuvc', 'p.c', 'p.j', '-rp.e', '-nepc'], ['nld', '-o', 'p.t', 'p.j'],
                ['xlat386', '-c', '-Wa,--noexecstack', 'p.t', 'p.o']]):
    config.available_features.add('installer-compat')
