#!/usr/bin/env python3
"""Where a cold start's time goes, from the shell's process start to the main window's first painted frame.

Starts the shell as probe.py shell-main does (fresh program folder, fresh home, a server that is ready at once),
then prints, in ms after the process start: the shell's journal milestones (windows built, pages committed and
loaded; the journal counts from the shell's own start-up code, which runs only once the process has been
loaded: "journal-zero" is when that was, from the control channel's first answer, whose socket listens right
after the server's start) and the main page's own timing (navigation, the first script's fetch,
DOMContentLoaded, load, first paint, the painted frame the probe waits for, when the page's splash was mounted and so what the probe's frame showed, and
the first screen after the in-page splash painted), and when the first network and web processes started (to
the kernel's 10 ms ticks). One line per start, then the medians.
  BUILD_DIR=/path/to/build xvfb-run -a python3 bench/shell/profile.py [starts]
"""
import json, os, statistics, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import probe  # noqa: E402

PAGE = '''
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const painted = performance.now();
const nav = performance.getEntriesByType('navigation')[0] || {};
const script = performance.getEntriesByType('resource').filter(e => e.initiatorType === 'script')
  .sort((a, b) => b.transferSize - a.transferSize)[0] || {};
const paint = performance.getEntriesByType('paint').find(e => e.name === 'first-paint') ||
  performance.getEntriesByType('paint')[0] || {};
const resources = performance.getEntriesByType('resource').filter(e => e.startTime < painted)
  .map(e => `${e.initiatorType} ${e.name.split('/').pop().slice(0, 40)} ${Math.round(e.startTime)}-${Math.round(e.responseEnd)}`);
// The bundle's first statement notes the wall clock (Date.now) as it starts to run.
const bundleStart = typeof __BUNDLE_START_TIME__ === 'number' ? __BUNDLE_START_TIME__ - performance.timeOrigin : undefined;
// What the frame shows: the in-page splash (or already a screen).
const shows = document.querySelector('[data-testid="splash-boot"]') ? 'splash' : document.querySelector('[data-testid]') ? 'screen' : 'empty';
// When the page's own splash was first in the document, and whether the document draws the splash's first
// frame itself before that (#splash-awal in its HTML).
const splashMounted = (performance.getEntriesByName('kovra:splash-dipasang')[0] || {}).startTime;
const documentSplash = (await (await fetch(location.href, { cache: 'no-store' })).text()).includes('id="splash-awal"');
return { origin: performance.timeOrigin, painted, shows, splashMounted, documentSplash, bundleStart, resources, fetchStart: nav.fetchStart, responseEnd: nav.responseEnd,
         scriptEnd: script.responseEnd, scriptBytes: script.decodedBodySize,
         domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventEnd, firstPaint: paint.startTime };
'''

# The first screen after the in-page splash (a fresh home opens the introduction), painted.
SCREEN = '''
const t0 = performance.now();
while (document.querySelector('[data-testid="splash-boot"]') || !document.querySelector('[data-testid="layar-pengenalan"]')) {
  if (performance.now() - t0 > 15000) return null;
  await new Promise(r => requestAnimationFrame(r));
}
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
return performance.now();
'''

TICKS = os.sysconf('SC_CLK_TCK')


def started_ticks(pid):
    with open(f'/proc/{pid}/stat') as f:
        rest = f.read().rsplit(')', 1)
    return rest[0].split('(', 1)[1], int(rest[1].split()[1]), int(rest[1].split()[19])


def helpers(shell_pid):
    """When the shell's first network and web processes were started, in ms after the shell's own start (the
    kernel's clock ticks, 10 ms apart): the main page commits no sooner than its web process has come up."""
    _, _, shell = started_ticks(shell_pid)
    first = {}
    for p in os.listdir('/proc'):
        if not p.isdigit():
            continue
        try:
            name, ppid, start = started_ticks(int(p))
        except (OSError, IndexError, ValueError):
            continue
        key = {'WebKitWebProces': 'web-process', 'WebKitNetworkPr': 'network-process'}.get(name)
        if key and ppid == shell_pid:
            ms = round((start - shell) * 1000 / TICKS)
            first[key] = min(first.get(key, ms), ms)
    return first


MILESTONES = [('window-built', 'splash'), ('window-built', 'main'), ('window-load', 'main'),
              ('page-committed', 'splash'), ('page-loaded', 'splash'), ('page-committed', 'main'),
              ('page-loaded', 'main')]


def one():
    out = {}

    def hook(ctl, started_wall):
        journal = ctl.call('journal')
        out.update(helpers(ctl.shell_pid))
        t = ctl.call('eval', window='main', script=PAGE)
        started = next((e for e in journal if e['kind'] == 'server-started'), None)
        zero = round(ctl.connected_ms - started['ms']) if started else 0
        out['journal-zero'] = zero
        for kind, label in MILESTONES:
            hit = next((e for e in journal if e['kind'] == kind and e.get('label') == label), None)
            if hit:
                out[f'{kind}:{label}'] = hit['ms'] + zero
        ready = next((e for e in journal if e['kind'] == 'ready'), None)
        if ready:
            out['loop-ready'] = ready['ms'] + zero
        # The server's start and its readiness line as the shell relayed it.
        for key, hit in (('server-started', lambda e: e['kind'] == 'server-started'),
                         ('server-ready', lambda e: e['kind'] == 'event' and '[boot] Siap.' in str(e.get('payload')))):
            found = next((e for e in journal if hit(e)), None)
            if found:
                out[key] = found['ms'] + zero
        # The page's clock starts at its own time origin (wall clock); put it on the process's.
        base = t['origin'] - started_wall * 1000
        for k in ('fetchStart', 'responseEnd', 'scriptEnd', 'bundleStart', 'domContentLoaded', 'load', 'firstPaint', 'painted',
                  'splashMounted'):
            if t.get(k):
                out[f'page:{k}'] = round(base + t[k])
        out['page:origin'] = round(base)
        screen = ctl.call('eval', window='main', script=SCREEN)
        if screen:
            out['page:screen'] = round(base + screen)
        out['scriptBytes'] = t.get('scriptBytes')
        out['shows'] = t.get('shows')
        out['documentSplash'] = t.get('documentSplash')
        out['resources'] = t.get('resources')

    r = probe.run('shell-main', False, after=hook)
    out['probe'] = r['ms']
    # What the frame the probe waited for showed: the page's splash if it was mounted by then, else the
    # document's drawing of its first frame, else nothing of the splash.
    mounted = out.get('page:splashMounted')
    out['probeShows'] = ('page splash' if mounted is not None and mounted <= r['ms'] else
                         'document splash' if out['documentSplash'] else 'empty')
    return out


if __name__ == '__main__':
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    rows = []
    for _ in range(n):
        row = one()
        rows.append(row)
        print(json.dumps(row))
    keys = [k for k in rows[0] if k not in ('scriptBytes', 'resources', 'shows', 'documentSplash', 'probeShows')]
    print('medians:', json.dumps({k: statistics.median([r[k] for r in rows if k in r]) for k in keys}))
    print('the probe\'s frame showed:', json.dumps({s: sum(r['probeShows'] == s for r in rows) for s in
                                                    ('page splash', 'document splash', 'empty')}))
