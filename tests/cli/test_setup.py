#!/usr/bin/env python3
"""The set-up script on machines that lack things: it lists what is missing with the package to install, and
without apt-get, or without root and sudo, it stops with a clear message instead of failing half-way; with
sudo it installs only what is missing, through sudo, and says so. The machines are simulated with a PATH of
the real programs minus apt-get and sudo, and stand-ins that fail or record."""
import os
import subprocess
import sys
import tempfile

from checks import check, finish

DEPS = sys.argv[1]


def machine(root, apt=False, sudo=False, user=1000):
    """A bin folder: every program of /usr/bin and /bin but apt-get and sudo; pkg-config finds nothing."""
    bindir = os.path.join(root, 'bin')
    os.makedirs(bindir)
    for d in ('/usr/local/bin', '/usr/bin', '/bin'):
        if not os.path.isdir(d):
            continue
        for name in os.listdir(d):
            dst = os.path.join(bindir, name)
            if name in ('apt-get', 'sudo', 'pkg-config', 'id') or os.path.lexists(dst):
                continue
            os.symlink(os.path.join(d, name), dst)
    log = os.path.join(root, 'calls.txt')

    def stub(name, body):
        path = os.path.join(bindir, name)
        with open(path, 'w') as f:
            f.write('#!/bin/sh\n' + body + '\n')
        os.chmod(path, 0o755)
    stub('pkg-config', 'exit 1')
    stub('id', 'if [ "$1" = "-u" ]; then echo %d; else exec /usr/bin/id "$@"; fi' % user)
    if apt:
        stub('apt-get', 'echo "apt-get $*" >> %s' % log)
    if sudo:
        stub('sudo', 'echo "sudo $*" >> %s; exec "$@"' % log)
    return bindir, log


def run(bindir):
    env = dict(os.environ, PATH=bindir)
    return subprocess.run(['bash', DEPS], capture_output=True, text=True, timeout=120, env=env)


with tempfile.TemporaryDirectory() as tmp:
    bindir, log = machine(os.path.join(tmp, 'no-apt'))
    r = run(bindir)
    check('without apt-get it stops', r.returncode == 1, r.stderr)
    check('without apt-get it says so', 'no apt-get' in r.stderr, r.stderr)
    check('it lists each missing library with its package', '- SDL2 (Debian/Ubuntu package libsdl2-dev)' in r.stderr
          and 'libcurl4-openssl-dev' in r.stderr, r.stderr)
    check('what is there is not listed', 'package cmake)' not in r.stderr, r.stderr)

    bindir, log = machine(os.path.join(tmp, 'no-sudo'), apt=True)
    r = run(bindir)
    check('without root and sudo it stops', r.returncode == 1, r.stderr)
    check('without sudo it gives the command to run as root', 'sudo is not available' in r.stderr
          and 'apt-get install -y --no-install-recommends' in r.stderr and 'libsdl2-dev' in r.stderr, r.stderr)
    check('without sudo nothing is run', not os.path.exists(log))

    bindir, log = machine(os.path.join(tmp, 'sudo'), apt=True, sudo=True)
    r = run(bindir)
    calls = open(log).read() if os.path.exists(log) else ''
    check('with sudo it says what it installs', 'Installing with apt-get through sudo: ' in r.stderr, r.stderr)
    check('with sudo apt-get runs through it', 'sudo apt-get install' in calls, calls)
    install = [l for l in calls.splitlines() if l.startswith('apt-get install')]
    check('only what is missing is installed', install and 'libsdl2-dev' in install[0] and ' cmake' not in install[0],
          calls)
    check('what is still missing afterwards fails the step', r.returncode == 1 and 'Still missing' in r.stderr,
          r.stderr)

    bindir, log = machine(os.path.join(tmp, 'root'), apt=True, user=0)
    r = run(bindir)
    calls = open(log).read() if os.path.exists(log) else ''
    check('as root apt-get runs directly', 'apt-get install' in calls and 'sudo' not in calls, calls)

finish()
