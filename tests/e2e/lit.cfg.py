# End-to-end tests: each .test file runs the built driver against a test
# installation whose tools are all the recording stand-in.
import os
import shutil
import sys

import lit.formats

tests_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [tests_dir, os.path.join(tests_dir, 'standin')]
import installation  # noqa: E402
import lit_times  # noqa: E402

config.name = 'wyc'
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = ['.test']
config.excludes = ['Inputs']
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = config.wyc_e2e_binary
lit_times.discard(config.test_exec_root)

# Nothing of the caller's environment that steers the driver or the stand-in
# may leak into a test.
for var in ('WYCOPTS', 'WYCENV', 'WYCDIR', 'TMPDIR',
            'WYC_STANDIN_LOG', 'WYC_STANDIN_FAIL', 'WYC_STANDIN_SIGNAL',
            'WYC_STANDIN_SLEEP', 'WYC_STANDIN_ERRTEXT', 'WYC_STANDIN_READONLY',
            'WYC_STANDIN_FSIZE', 'WYC_STANDIN_FDLOG', 'WYC_STANDIN_HANG'):
    config.environment.pop(var, None)
# lit would otherwise point TMPDIR at a directory of its own for every test;
# the driver must be seen to work without it.
os.environ['LIT_PRESERVES_TMP'] = '1'

# Tests that count the driver's system calls need strace.
if shutil.which('strace'):
    config.available_features.add('strace')

# Shared by every test running at once, also those of other lit runs (CTest
# starts one per file): read it, never write it. A test that needs its own
# environments or tools copies it (cp -a %wycdir %t/inst; the links stay
# valid) and runs env WYCDIR=%t/inst %wycbin.
wycdir = os.path.join(config.wyc_e2e_binary, 'wycdir')
roles = installation.shared(wycdir, config.standin)

tools = ' '.join('-E%s:%s/%s' % (r.letter, wycdir, r.path) for r in installation.outside_tree(roles))

# The tool names first, so they never touch the paths substituted below; "not"
# and "count" only where a command starts, so that a word in a message is left
# alone.
config.substitutions.append((r'(?<![\w/.-])FileCheck\b', config.filecheck))
# A command starts a line, follows | & ; or (, or follows "env VAR=value...".
command_start = (r'(^|[|&;(]\s*|%dbg\([^)]*\)\s*)'
                 r'((?:env(?:\s+(?:"[^"]*"|\'[^\']*\'|[A-Za-z_]\w*=\S*))*\s+)?)')
config.substitutions.append((command_start + r'not(?=\s)', r'\g<1>\g<2>' + config.not_tool))
config.substitutions.append((command_start + r'count(?=\s)', r'\g<1>\g<2>' + config.count_tool))
# Longer names before their prefixes: %wyc would swallow the start of %wycdir.
config.substitutions.append(('%wycdist', config.wyc_dist))
config.substitutions.append(('%wycbin', config.wyc))
config.substitutions.append(('%wycdir', wycdir))
config.substitutions.append(('%wyc', 'env WYCDIR=%s %s' % (wycdir, config.wyc)))
config.substitutions.append(('%standin', config.standin))
config.substitutions.append(('%tools', tools))
config.substitutions.append(('%python', config.python))
