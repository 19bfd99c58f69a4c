// Combo boxes in Debian's Chromium, by keyboard as a person works them, on the web tests'
// fixture package (tests/web/fixture): an editable combo box takes typing under the form's
// rules and its exit may refuse, its list opens with Alt+Down or F4, arrows light an item and
// Enter picks it; a pick-only one takes letters, Home and End. Every value the page shows is
// the model's.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { launch, recordSessionMessages, settled as allAnswered } from './support.mjs';

const url = process.env.RQM_FIXTURE_URL;
// RQM_SCREENSHOT_DIR: where the open list's picture goes (web-combo-list.png).
let browser;
let page;

before(async () => {
  browser = await launch({ profile: process.env.RQM_FIXTURE_PROFILE });
  page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await recordSessionMessages(page);
});

after(async () => { await browser?.close(); });

const form = '[data-form="frmUnidades"]';
const input = (name) => `${form} [data-control="${name}"] > input`;
const list = (name) => `${form} [data-control="${name}"] > .combolist`;

const settled = () => allAnswered(page);

async function chord(modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// The model's text of `control` as the session told it.
function modelText(control) {
  return page.evaluate((name) => {
    let text;
    for (const m of window.sessionMessages) {
      const forms = m.type === 'picture' ? m.forms : m.type === 'changes' ? [...(m.opened ?? []), ...(m.forms ?? [])] : [];
      for (const f of forms) if (f.name === 'frmUnidades' && f.controls?.[name] && 'text' in f.controls[name]) text = f.controls[name].text;
    }
    return text;
  }, control);
}

async function shows(control, text) {
  await page.waitForFunction((s, t) => document.querySelector(s)?.value === t, { timeout: 5000 }, input(control), text)
    .catch(async () => assert.fail(`${control} shows "${await page.$eval(input(control), (e) => e.value)}", not "${text}"`));
  assert.equal(await modelText(control), text, `${control}: the page shows what the model does not have`);
}

const modelFocus = () => page.evaluate(() => {
  let focus = '';
  for (const m of window.sessionMessages) {
    const forms = m.type === 'picture' ? m.forms : m.type === 'changes' ? [...(m.opened ?? []), ...(m.forms ?? [])] : [];
    for (const f of forms) if (f.name === 'frmUnidades' && 'focus' in f) focus = f.focus;
  }
  return focus;
});
const focusedOn = (control) => page.waitForFunction((c) => document.activeElement?.closest('[data-control]')?.dataset.control === c, { timeout: 5000 }, control)
  .catch(async () => assert.fail(`the focus is on ${await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120))}, the model's on ${await modelFocus()}, not on ${control}`));
const listOpen = (control, open) => page.waitForFunction((s, o) => document.querySelector(s).hidden === !o, {}, list(control), open);
const lit = (control) => page.$eval(list(control), (l) => [...l.children].findIndex((i) => i.classList.contains('lit')));
const echo = () => page.$eval(`${form} [data-control="lblEco"]`, (e) => e.textContent);

test('the operator signs in and the form opens with the focus on the editable combo box', async () => {
  await page.goto(url);
  await page.waitForSelector('#signin-operator:focus');
  await page.keyboard.type('admin');
  await page.keyboard.press('Tab');
  await page.keyboard.type('admin-demo');
  await page.keyboard.press('Enter');
  await page.waitForSelector(form, { timeout: 20000 });
  await focusedOn('cbxUnidade');
  assert.equal(await page.$eval(input('cbxUnidade'), (e) => e.readOnly), false);
  assert.equal(await page.$eval(input('cbxTipo'), (e) => e.readOnly), true, 'the pick-only box takes no free text');
});

test('typing into the editable combo box follows the form’s rules, and its exit refuses', async () => {
  await page.keyboard.type('kg');
  await settled();
  await shows('cbxUnidade', 'KG');
  assert.equal(await echo(), 'Unidade: KG');
  await page.keyboard.type('xy');
  await settled();
  await shows('cbxUnidade', 'KGX');
  await page.keyboard.press('Tab');
  await page.waitForSelector('.dialog[data-kind="message"]');
  assert.equal(await page.$eval('.dialog .text', (e) => e.textContent), 'Unidade desconhecida: KGX.');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('.dialog'));
  await settled();
  await focusedOn('cbxUnidade');
  await page.keyboard.press('Backspace');
  await settled();
  await shows('cbxUnidade', 'KG');
});

test('the list opens by Alt+Down and F4; arrows light an item, Enter picks it, Escape closes it', async () => {
  await chord('Alt', 'ArrowDown');
  await listOpen('cbxUnidade', true);
  assert.equal(await lit('cbxUnidade'), 2, 'the shown item is lit');
  if (process.env.RQM_SCREENSHOT_DIR) {
    mkdirSync(process.env.RQM_SCREENSHOT_DIR, { recursive: true });
    await page.screenshot({ path: `${process.env.RQM_SCREENSHOT_DIR}/web-combo-list.png` });
  }
  await page.keyboard.press('ArrowUp');
  assert.equal(await lit('cbxUnidade'), 1);
  await page.keyboard.press('Enter');
  await listOpen('cbxUnidade', false);
  await settled();
  await shows('cbxUnidade', 'CX');
  assert.equal(await echo(), 'Unidade: CX');
  assert.equal(await page.$('.dialog'), null, 'Enter in the list pressed a button');
  // Escape closes the list and is not the field's (which would undo the typing).
  await page.keyboard.press('F4');
  await listOpen('cbxUnidade', true);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Escape');
  await listOpen('cbxUnidade', false);
  await settled();
  await shows('cbxUnidade', 'CX');
  // Down on the closed box is the next item, as on the desktop.
  await page.keyboard.press('ArrowDown');
  await settled();
  await shows('cbxUnidade', 'KG');
});

test('the pick-only combo box takes letters, Home and End through the model, and the mouse', async () => {
  await page.keyboard.press('Tab');
  await settled();
  await focusedOn('cbxTipo');
  await page.keyboard.type('v');
  await settled();
  await shows('cbxTipo', 'Viagem');
  await page.keyboard.press('Home');
  await settled();
  await shows('cbxTipo', 'Compra');
  await page.keyboard.press('End');
  await settled();
  await shows('cbxTipo', 'Viagem');
  await page.click(`${form} [data-control="cbxTipo"] > .drop`);
  await listOpen('cbxTipo', true);
  await page.click(`${list('cbxTipo')} > .item:nth-child(2)`);
  await listOpen('cbxTipo', false);
  await settled();
  await shows('cbxTipo', 'Serviço');
  await focusedOn('cbxTipo');
});

// The model's tab order goes on through a button: Tab from it is the session's, not the
// browser's (which would leave the form), and Space presses it.
test('Tab reaches the button and goes on from it in the form\'s order; Space presses it', async () => {
  await page.keyboard.press('Tab');
  await settled();
  await focusedOn('edtNota');
  await page.keyboard.press('Tab');
  await settled();
  await focusedOn('btnLimpar');
  await page.keyboard.press('Space');
  await settled();
  await shows('cbxUnidade', '');
  assert.equal(await echo(), 'Unidade: ');
  await page.keyboard.press('Tab');
  await settled();
  await focusedOn('cbxUnidade');
  await chord('Shift', 'Tab');
  await settled();
  await focusedOn('btnLimpar');
});
