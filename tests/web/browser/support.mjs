// What the browser tests share: Debian's Chromium started through puppeteer-core with a fresh
// profile, and every message the session sends kept in the page (window.sessionMessages), with
// the operations still unanswered (window.unanswered).
import puppeteer from 'puppeteer-core';

const QUIET = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

export async function launch({ profile, headless = true, args = [] }) {
  const all = [...(headless ? ['--headless'] : []), ...QUIET, ...args];
  if (process.getuid?.() === 0) all.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.RQM_CHROMIUM,
    headless,
    args: all,
    userDataDir: profile,
    defaultViewport: null,
  });
}

export async function recordSessionMessages(page) {
  await page.evaluateOnNewDocument(() => {
    window.sessionMessages = [];
    window.unanswered = new Set();
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...a) {
        super(...a);
        this.addEventListener('message', (e) => {
          const m = JSON.parse(e.data);
          window.sessionMessages.push(m);
          if (m.type === 'done' || m.type === 'refused') window.unanswered.delete(m.seq);
        });
      }
      send(data) {
        window.unanswered.add(JSON.parse(data).seq);
        super.send(data);
      }
    };
  });
  page.on('pageerror', (e) => { throw e; });
}

// Every operation sent has been answered.
export async function settled(page) {
  await page.waitForFunction(() => window.unanswered.size === 0, { timeout: 20000 });
}
