// Google sign-in through the system browser in the real shell: the page calls google_mulai, the desktop's https
// handler (a test browser) asks the Google stand-in and follows its redirect to the shell's loopback listener,
// the shell exchanges the code with PKCE over TLS checked against the stand-in's own CA, and google_hasil hands
// the outcome out once.
import { expect } from '@playwright/test';
import { makeHome, test, type Shell } from '../lib/shell';
import { listeningPorts, startGoogle, testBrowser, type GoogleStandIn } from '../lib/google';

const CLIENT_ID = 'uji-klien.apps.googleusercontent.com';
// Spaces, a slash, a plus sign and an equals sign: the form must carry each percent-encoded.
const CLIENT_SECRET = 'GOCSPX uji/rahasia+=';

let stand_ins: GoogleStandIn[] = [];
test.afterEach(() => {
  for (const g of stand_ins) g.stop();
  stand_ins = [];
});

async function google(opts: { clientSecret?: string } = {}) {
  const g = await startGoogle({ clientId: CLIENT_ID, ...opts });
  stand_ins.push(g);
  return g;
}

async function mainPage(s: Shell) {
  await s.until(() => s.window('main'), (w) => !!w && w.visible && /^http:\/\/127\.0\.0\.1:\d+\//.test(w.url), 'main window on the server pages');
  await s.waitFor((e) => e.kind === 'page-loaded' && e.label === 'main', 'main page loaded');
}

const invoke = (s: Shell, cmd: string, args: object = {}) =>
  s.evaluate('main', `try { return { ok: await window.shellBridge.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)}) }; } catch (e) { return { error: String(e) }; }`);

// Polls google_hasil as the sign-in screen does; answers the final answer as the page saw it (key order kept).
async function outcome(s: Shell, tiket: string, timeoutMs = 60_000): Promise<string> {
  return s.until(
    () => s.evaluate('main', `return JSON.stringify(await window.shellBridge.invoke('google_hasil', { tiket: ${JSON.stringify(tiket)} }));`),
    (v: string) => !v.includes('"menunggu"'),
    'a final sign-in status',
    timeoutMs,
  );
}

async function signIn(s: Shell): Promise<string> {
  const started = await invoke(s, 'google_mulai');
  expect(started.error).toBeUndefined();
  return outcome(s, started.ok, 70_000);
}

function payloadOf(jwt: string) {
  return JSON.parse(Buffer.from(jwt.split('.')[1], 'base64url').toString('utf8'));
}

test('a sign-in end to end: PKCE checked by the stand-in, the token handed out once', async ({ launch }) => {
  const g = await google({ clientSecret: CLIENT_SECRET });
  const home = makeHome({ sku: { googleClientId: `  ${CLIENT_ID} `, googleClientSecret: ` ${CLIENT_SECRET} ` } });
  const browser = testBrowser(home, g);
  const s = await launch({ reuse: home, env: browser.env });
  await mainPage(s);
  await s.control('google', { authorize: g.authorizeUrl, token: g.tokenUrl, ca: g.ca });

  expect(await invoke(s, 'google_tersedia')).toEqual({ ok: true });
  const started = await invoke(s, 'google_mulai');
  expect(started.ok).toMatch(/^[A-Za-z0-9_-]{16}$/);
  const final = await outcome(s, started.ok);
  expect(final).toMatch(/^\{"status":"sukses","id_token":"[^"]+"\}$/);
  const idToken = JSON.parse(final).id_token;
  expect(payloadOf(idToken)).toMatchObject({ aud: CLIENT_ID, iss: g.penerbit, email: 'kasir.uji@example.com', email_verified: true });
  // Collected once; afterwards the ticket is unknown.
  expect(await invoke(s, 'google_hasil', { tiket: started.ok })).toEqual({ ok: { status: 'tidak_dikenal' } });

  // The browser followed the redirect to the loopback listener and got the success page.
  const [visit] = browser.entries();
  expect(visit.authorize).toBe(302);
  expect(visit.lokasi).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/google\/callback\?state=[A-Za-z0-9_-]{32}&code=4%2F0A/);
  expect(visit.callback).toMatchObject({ status: 200, contentLength: '508', length: 508 });
  expect(visit.callback.body).toContain('<title>Login berhasil</title>');
  expect(visit.url).toContain('scope=openid%20email%20profile');
  expect(visit.url).toContain('code_challenge_method=S256');

  // The token request as the stand-in saw it: the form in order with the secret sixth, the challenge matched.
  const { token } = await g.catatan();
  expect(token).toHaveLength(1);
  expect(token[0]).toMatchObject({
    content_type: 'application/x-www-form-urlencoded',
    user_agent: null,
    nama: ['client_id', 'code', 'code_verifier', 'grant_type', 'redirect_uri', 'client_secret'],
    plus: false,
    pkce: 'cocok',
    jawaban: 200,
  });

  // Nothing of the sign-in reaches the console or the journal.
  const code = decodeURIComponent(/code=([^&]+)/.exec(visit.lokasi)![1]);
  const journal = JSON.stringify(await s.journal());
  for (const secret of [idToken, code, 'rahasia', idToken.split('.')[2]]) {
    expect(s.stderr).not.toContain(secret);
    expect(s.stdout).not.toContain(secret);
    expect(journal).not.toContain(secret);
  }
});

test('every refusal and failure of the token endpoint reaches the page as its text', async ({ launch }) => {
  const g = await google();
  const other = await google();
  const home = makeHome({ sku: { googleClientId: CLIENT_ID } });
  const browser = testBrowser(home, g);
  const s = await launch({ reuse: home, env: browser.env });
  await mainPage(s);
  const point = (token = g.tokenUrl, ca = g.ca) => s.control('google', { authorize: g.authorizeUrl, token, ca });
  await point();

  const failure = (text: string) => `{"status":"gagal","pesan":${JSON.stringify(text)}}`;
  const cases: Array<{ skenario: Record<string, unknown>; want: string | RegExp }> = [
    { skenario: { token: 'tolak', error: 'invalid_grant', error_description: 'Bad Request' }, want: failure('Bad Request') },
    { skenario: { token: 'tolak', error: 'invalid_client', error_description: null }, want: failure('invalid_client') },
    { skenario: { token: 'galat_saja', error: 'unauthorized_client' }, want: failure('unauthorized_client') },
    { skenario: { token: 'tanpa_token' }, want: failure('Google menolak permintaan token.') },
    { skenario: { token: 'html500' }, want: /^\{"status":"gagal","pesan":"Jawaban Google tidak terbaca: .+"\}$/ },
    { skenario: { token: 'kunci_ganda' }, want: failure('Jawaban Google tidak terbaca: duplicate field `id_token`') },
  ];
  for (const c of cases) {
    await g.skenario(c.skenario);
    const got = await signIn(s);
    if (typeof c.want === 'string') expect(got, JSON.stringify(c.skenario)).toBe(c.want);
    else expect(got, JSON.stringify(c.skenario)).toMatch(c.want);
  }
  // Without the five-pair form (no secret configured), PKCE still matched every time.
  const { token } = await g.catatan();
  expect(token).toHaveLength(cases.length);
  for (const t of token) {
    expect(t.nama).toEqual(['client_id', 'code', 'code_verifier', 'grant_type', 'redirect_uri']);
    expect(t.pkce).toBe('cocok');
  }

  // Cancelled in the browser: the listener's text, and nothing goes to the token endpoint.
  await g.skenario({ authorize: 'tolak', token: 'ok' });
  expect(await signIn(s)).toBe(failure('Dibatalkan: access_denied'));
  expect((await g.catatan()).token).toHaveLength(cases.length);
  await g.skenario({ authorize: 'ok' });

  // TLS is checked against the stand-in's CA: another CA's certificate is no answer at all.
  await point(g.tokenUrl, other.ca);
  expect(await signIn(s)).toMatch(/^\{"status":"gagal","pesan":"Tidak bisa menghubungi Google\. Periksa koneksi internet\. \(.+\)"\}$/);
  // Nobody listening.
  await point('https://127.0.0.1:1/token');
  expect(await signIn(s)).toMatch(/^\{"status":"gagal","pesan":"Tidak bisa menghubungi Google\. Periksa koneksi internet\. \(.+\)"\}$/);
  // A CA file that is not there: the client cannot be prepared.
  await point(g.tokenUrl, `${g.ca}.hilang`);
  expect(await signIn(s)).toMatch(/^\{"status":"gagal","pesan":"Klien HTTPS tidak bisa disiapkan: .+"\}$/);
  expect((await g.catatan()).token).toHaveLength(cases.length);
});

for (const [skenario, want] of [
  ['kepala_lambat', /^\{"status":"gagal","pesan":"Tidak bisa menghubungi Google\. Periksa koneksi internet\. \(.*[Tt]ime.*\)"\}$/],
  ['badan_macet', /^\{"status":"gagal","pesan":"Jawaban Google tidak terbaca: .*[Tt]ime.*"\}$/],
] as const) {
  test(`a token endpoint that stalls (${skenario}) is given up after 30 seconds`, async ({ launch }) => {
    const g = await google();
    await g.skenario({ token: skenario, delay_ms: 45_000 });
    const home = makeHome({ sku: { googleClientId: CLIENT_ID } });
    const s = await launch({ reuse: home, env: testBrowser(home, g).env });
    await mainPage(s);
    await s.control('google', { authorize: g.authorizeUrl, token: g.tokenUrl, ca: g.ca });
    const started = Date.now();
    expect(await signIn(s)).toMatch(want);
    const took = Date.now() - started;
    expect(took).toBeGreaterThan(29_000);
    expect(took).toBeLessThan(44_000);
  });
}

test('without a Google client Google is not offered and google_mulai says so', async ({ launch }) => {
  const s = await launch({ sku: { sku: 'lokal', googleClientId: '   ', googleClientSecret: 'x' } });
  await mainPage(s);
  expect(await invoke(s, 'google_tersedia')).toEqual({ ok: false });
  expect(await invoke(s, 'google_mulai')).toEqual({ error: 'Login Google belum dikonfigurasi pada instalasi ini.' });
  expect(listeningPorts(s.proc.pid!)).toEqual([]);
});

test('a browser that cannot be opened fails google_mulai and leaves no port open', async ({ launch }) => {
  const home = makeHome({ sku: { googleClientId: CLIENT_ID } });
  const s = await launch({ reuse: home, env: testBrowser(home, null, { works: false }).env });
  await mainPage(s);
  const answer = await invoke(s, 'google_mulai');
  expect(answer.error).toMatch(/^Tidak bisa membuka browser: .+/);
  expect(listeningPorts(s.proc.pid!)).toEqual([]);

  // The same probe sees the listener of a sign-in that is waiting for its browser.
  const waitingHome = makeHome({ sku: { googleClientId: CLIENT_ID } });
  const browser = testBrowser(waitingHome, null, { mode: 'diam' });
  const w = await launch({ reuse: waitingHome, env: browser.env });
  await mainPage(w);
  const started = await invoke(w, 'google_mulai');
  expect(started.ok).toMatch(/^[A-Za-z0-9_-]{16}$/);
  await w.until(async () => browser.entries(), (e) => e.length === 1, 'the browser opened');
  const port = Number(/127\.0\.0\.1%3A(\d+)%2F/.exec(browser.entries()[0].url)![1]);
  expect(listeningPorts(w.proc.pid!)).toEqual([port]);
  expect(await invoke(w, 'google_hasil', { tiket: started.ok })).toEqual({ ok: { status: 'menunggu' } });
});

test('"Masuk dengan Google" on the sign-in screen signs in against the stand-in server', async ({ launch }) => {
  const g = await google();
  const home = makeHome({ sku: { googleClientId: CLIENT_ID } });
  const browser = testBrowser(home, g);
  const s = await launch({ reuse: home, env: { ...browser.env, QIRO_TEST_CONTROL: '1' } });
  await mainPage(s);
  await s.control('google', { authorize: g.authorizeUrl, token: g.tokenUrl, ca: g.ca });
  const server = new URL((await s.window('main')).url).origin;
  const trust = await fetch(`${server}/api/_test/google`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ kunci: g.kunci, penerbit: g.penerbit, klien: CLIENT_ID }),
  });
  expect(trust.status).toBe(200);

  // A device that has seen the intro opens on the sign-in screen.
  await s.evaluate('main', `localStorage.setItem('qiro_onboarding_done', '1'); location.assign('/kasir/login'); return null;`);
  await s.until(
    () => s.evaluate('main', `return !!document.querySelector('[aria-label="Masuk dengan Google"]');`).catch(() => false),
    (v) => v === true,
    'the Google button on the sign-in screen',
  );
  await s.evaluate('main', `document.querySelector('[aria-label="Masuk dengan Google"]').click(); return null;`);

  // The page polled the ticket, posted the id token to the server and took the session it answered.
  await s.until(
    async () => (await (await fetch(`${server}/api/_test/requests?path=/api/auth/sign-in/social`)).json()).requests,
    (r: any[]) => r.length === 1 && r[0].status === 200,
    'the social sign-in answered',
  );
  const session = await s.until(
    () => s.evaluate('main', `return { user: localStorage.getItem('qiro_user_name'), token: localStorage.getItem('qiro_session_token') };`),
    (v: any) => v.user === 'Kasir Uji',
    'the session kept by the page',
  );
  expect(session.token).toMatch(/^kvr1:/);
  // Signed in, the page root takes the new user on from the sign-in screen.
  await s.until(() => s.evaluate('main', `return location.pathname;`).catch(() => ''), (p) => !!p && !p.endsWith('/login'), 'away from the sign-in screen');
  const { token } = await g.catatan();
  expect(token).toHaveLength(1);
  expect(token[0].pkce).toBe('cocok');
});

// The listener of the running shell, reached by another local program: without the sign-in's own state no
// request ends the sign-in, an error answer included; the browser's real error redirect still does.
test('a request without the sign-in\'s state cannot cancel it; the real error redirect does', async ({ launch }) => {
  const home = makeHome({ sku: { googleClientId: CLIENT_ID } });
  const browser = testBrowser(home, null, { mode: 'diam' });
  const s = await launch({ reuse: home, env: browser.env });
  await mainPage(s);
  const started = await invoke(s, 'google_mulai');
  expect(started.ok).toMatch(/^[A-Za-z0-9_-]{16}$/);
  await s.until(async () => browser.entries(), (e) => e.length === 1, 'the browser opened');
  const authorize = new URL(browser.entries()[0].url);
  const port = Number(new URL(authorize.searchParams.get('redirect_uri')!).port);
  const state = authorize.searchParams.get('state')!;
  const get = (query: string) => fetch(`http://127.0.0.1:${port}/google/callback?${query}`).then(async (r) => [r.status, await r.text()]);

  for (const query of ['error=x', 'error=access_denied&state=lain', `error=access_denied&state=${state}x`, 'error=', 'code=curian', 'lain=1']) {
    const [status, body] = await get(query);
    expect([status, /<title>(.*)<\/title>/.exec(String(body))?.[1]], query).toEqual([200, 'Permintaan tidak dikenal']);
    expect(await invoke(s, 'google_hasil', { tiket: started.ok }), query).toEqual({ ok: { status: 'menunggu' } });
  }
  expect(listeningPorts(s.proc.pid!)).toEqual([port]);

  const [, body] = await get(`error=access_denied&state=${encodeURIComponent(state)}`);
  expect(body).toContain('<title>Login dibatalkan</title>');
  expect(await outcome(s, started.ok)).toBe('{"status":"gagal","pesan":"Dibatalkan: access_denied"}');
  expect(listeningPorts(s.proc.pid!)).toEqual([]);
});
