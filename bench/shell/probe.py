#!/usr/bin/env python3
"""Starts the shell (or the bare window) once from a fresh copy of the program folder and a fresh home, waits
for a milestone, prints its time and the memory of the whole process tree, and ends everything it started.

  probe.py shell-splash   cold start to the splash page painted (the server never becomes ready)
  probe.py shell-main     cold start to the main window's page painted, with a server that is ready at once
  probe.py bare           a bare WebKitGTK window with the splash page's HTML, to painted
Options: --rss (wait 3 s after the milestone, then sum RSS and PSS over the process tree), --json
"""
import json, os, shutil, signal, socket, subprocess, sys, tempfile, time

APP = os.environ.get('APP_DIR') or os.path.join(os.path.dirname(__file__), '..', '..', 'build', 'app')
HERE = os.path.dirname(os.path.abspath(__file__))
SPLASH = os.path.join(HERE, '..', '..', 'splash', 'splash.html')
PAINTED = 'await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return performance.now();'


def tree(pid):
    kids = {}
    for p in os.listdir('/proc'):
        if not p.isdigit():
            continue
        try:
            with open(f'/proc/{p}/stat') as f:
                ppid = int(f.read().rsplit(')', 1)[1].split()[1])
            kids.setdefault(ppid, []).append(int(p))
        except (OSError, IndexError, ValueError):
            pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def memory(pid):
    rss = pss = 0
    names = []
    for p in tree(pid):
        try:
            with open(f'/proc/{p}/smaps_rollup') as f:
                for line in f:
                    if line.startswith('Rss:'):
                        rss += int(line.split()[1])
                    elif line.startswith('Pss:'):
                        pss += int(line.split()[1])
            with open(f'/proc/{p}/comm') as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return {'rss_mib': round(rss / 1024, 1), 'pss_mib': round(pss / 1024, 1), 'processes': sorted(names)}


class Control:
    def __init__(self, path, proc):
        deadline = time.monotonic() + 30
        while True:
            if proc.poll() is not None:
                raise SystemExit('shell ended early')
            try:
                self.s = socket.socket(socket.AF_UNIX)
                self.s.connect(path)
                self.connected = time.monotonic()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise SystemExit('no control channel')
                time.sleep(0.005)
        self.buf, self.id = b'', 0

    def call(self, cmd, **kw):
        self.id += 1
        self.s.sendall((json.dumps({'id': self.id, 'cmd': cmd, **kw}) + '\n').encode())
        while b'\n' not in self.buf:
            self.buf += self.s.recv(1 << 20)
        line, self.buf = self.buf.split(b'\n', 1)
        m = json.loads(line)
        if not m['ok']:
            raise RuntimeError(m['error'])
        return m['result']


def run(kind, want_rss, after=None):
    """after(control, wall-clock start in s): called once the milestone is reached (profile.py)."""
    root = tempfile.mkdtemp(prefix='kvb-')
    app, home, rt = (os.path.join(root, d) for d in ('app', 'home', 'rt'))
    for d in (app, home, rt):
        os.makedirs(d, mode=0o700)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(('QIRO_', 'KOVRA_', 'XDG_')) and k not in ('APPDATA', 'LOCALAPPDATA', 'PROGRAMDATA')}
    env.update(HOME=home, XDG_RUNTIME_DIR=rt, QIRO_PORT='0', NO_AT_BRIDGE='1')
    started = time.monotonic()
    if kind == 'bare':
        exe = os.path.join(root, 'bare_window')
        shutil.copy(os.environ['BARE_WINDOW'], exe)
        started = time.monotonic()
        proc = subprocess.Popen([exe, SPLASH], env=env, stdout=subprocess.PIPE, text=True, start_new_session=True)
        line = proc.stdout.readline()
        ms = (time.monotonic() - started) * 1000
        if not line.startswith('painted'):
            raise SystemExit('bare window failed')
    else:
        shutil.copy(os.path.join(APP, 'qiro-desktop'), os.path.join(app, 'qiro-desktop'))
        os.symlink(os.path.realpath(os.path.join(APP, 'qiro')), os.path.join(app, 'qiro'))
        os.symlink(os.path.realpath(os.path.join(APP, 'build')), os.path.join(app, 'build'))
        env['KOVRA_TEST_CONTROL'] = os.path.join(root, 'c.sock')
        if kind == 'shell-splash':
            env['QIRO_BOOT_DELAY_MS'] = '600000'
        label = 'splash' if kind == 'shell-splash' else 'main'
        started, started_wall = time.monotonic(), time.time()
        proc = subprocess.Popen([os.path.join(app, 'qiro-desktop')], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        ctl = Control(env['KOVRA_TEST_CONTROL'], proc)
        # When the control channel first answered, on this run's clock (profile.py puts the shell's journal,
        # which counts from the shell's own start-up code, on the process's clock with it).
        ctl.connected_ms = (ctl.connected - started) * 1000
        while not any(e['kind'] == 'page-loaded' and e.get('label') == label for e in ctl.call('journal')):
            time.sleep(0.002)
        ctl.call('eval', window=label, script=PAINTED)
        ms = (time.monotonic() - started) * 1000
        if after:
            ctl.shell_pid = proc.pid
            after(ctl, started_wall)
    result = {'kind': kind, 'ms': round(ms, 1)}
    if want_rss:
        time.sleep(3)
        result.update(memory(proc.pid))
    # Everything this run started: the shell's session holds the web processes; the server has a group of
    # its own inside that session.
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    for p in os.listdir('/proc'):
        if p.isdigit():
            try:
                if os.getsid(int(p)) == proc.pid:
                    os.kill(int(p), signal.SIGKILL)
            except OSError:
                pass
    proc.wait()
    shutil.rmtree(root, ignore_errors=True)
    return result


if __name__ == '__main__':
    kind = sys.argv[1]
    r = run(kind, '--rss' in sys.argv)
    print(json.dumps(r) if '--json' in sys.argv else f"{r['kind']}: {r['ms']} ms" +
          (f", RSS {r['rss_mib']} MiB, PSS {r['pss_mib']} MiB ({', '.join(r['processes'])})" if 'rss_mib' in r else ''))
