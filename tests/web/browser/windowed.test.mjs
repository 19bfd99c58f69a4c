// The page in a windowed Chromium (under a virtual X server), with real X key events sent by
// xdotool as a keyboard sends them, not through the DevTools protocol: which of the desktop's
// page keys an ordinary browser window gives the page. Chromium keeps Ctrl+PgDown and Ctrl+PgUp
// (as Ctrl+Tab) to switch its own tabs; the menu's letters, which the desktop has as well, change
// the pages there, and Alt alone lights the menu bar.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { launch } from './support.mjs';

const url = process.env.RQM_WEB_URL;
let browser;
let page;

before(async () => {
  browser = await launch({
    profile: process.env.RQM_WINDOWED_PROFILE,
    headless: false,
    args: ['--window-position=0,0', '--window-size=1280,800'],
  });
  // One tab only: the window's first.
  [page] = await browser.pages();
  page.on('pageerror', (e) => { throw e; });
});

after(async () => { await browser?.close(); });

let focused = false;

// Real key presses into the browser's window, as the X server gets them from a keyboard.
function xkeys(...keys) {
  const window = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'chromium'], { encoding: 'utf8' }).trim().split('\n').at(-1);
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  if (!focused) {
    // Without a window manager the browser activates itself on a click into its window.
    execFileSync('xdotool', ['mousemove', '--window', window, '600', '700', 'click', '1']);
    focused = true;
  }
  for (const k of keys) execFileSync('xdotool', ['key', '--clearmodifiers', k]);
}

const activePage = () => page.$eval('[data-form="frmSoliSupri"] [role="tab"][aria-selected="true"]', (t) => t.dataset.page);
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
async function pageBecomes(name) {
  await page.waitForFunction((p) => document.querySelector(`[data-page="${p}"]`)?.getAttribute('aria-selected') === 'true', { timeout: 5000 }, name);
}

test("in a browser window Ctrl+PgUp and Ctrl+PgDown stay the browser's, and the menu's letters change the pages", async () => {
  await page.goto(url);
  xkeys();
  await page.focus('#signin-operator');
  await page.waitForFunction(() => document.activeElement?.id === 'signin-operator' && document.hasFocus());
  // ANA: the other browser tests work as ADMIN beside this one.
  xkeys('a', 'n', 'a', 'Tab', ...'ana-demo'.split('').map((c) => (c === '-' ? 'minus' : c)), 'Return');
  await page.waitForSelector('[data-form="frmFiltroSoliSupri"]', { timeout: 20000 });
  await page.waitForFunction(() => document.activeElement?.closest('[data-form="frmFiltroSoliSupri"]'));
  xkeys('Return');
  await page.waitForFunction(() => !document.querySelector('[data-form="frmFiltroSoliSupri"]'), { timeout: 20000 });
  await page.waitForFunction(() => document.activeElement?.closest('[data-control="dbgPadrao"]'));
  xkeys('Return');
  await pageBecomes('tshFormulario');
  await pause(300);
  xkeys('ctrl+Prior');
  await pause(800);
  const afterCtrlPgUp = await activePage();
  xkeys('ctrl+Next');
  await pause(800);
  const afterCtrlPgDown = await activePage();
  // What docs/web.md says of an ordinary window; a Chromium that gives them to the page fails
  // here, and the document is to be brought up to date.
  const version = await browser.version();
  assert.equal(afterCtrlPgUp, 'tshFormulario', `${version} gave Ctrl+PgUp to the page`);
  assert.equal(afterCtrlPgDown, 'tshFormulario', `${version} gave Ctrl+PgDown to the page`);
  // Alt alone lights the menu bar (the browser leaves it to the page), Escape gives it back.
  xkeys('alt');
  await page.waitForFunction(() => document.activeElement?.dataset.menu === 'mnuOperacao', { timeout: 5000 });
  xkeys('Escape');
  await page.waitForFunction(() => !document.activeElement?.closest('.menubar'), { timeout: 5000 });
  // Alt+O, F and Alt+O, O: Folha de Dados and Formulário from the Operação menu.
  xkeys('alt+o', 'f');
  await pageBecomes('tshFolhaDados');
  xkeys('alt+o', 'o');
  await pageBecomes('tshFormulario');
  assert.equal(await activePage(), 'tshFormulario');
});
