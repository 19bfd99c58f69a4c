// The page in Debian's Chromium, headless, driven through the DevTools protocol: the operator
// signs in by keyboard, the filter dialog and the list show as the model has them, the page
// agrees with the model's state control by control, and a killed session process is told.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { launch, recordSessionMessages } from './support.mjs';

const url = process.env.RQM_WEB_URL;
const shots = process.env.RQM_SCREENSHOT_DIR;
let browser;
let page;

before(async () => {
  browser = await launch({ profile: process.env.RQM_BROWSER_PROFILE });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  // Every message the session sends is kept, to compare the page with the model's state.
  await recordSessionMessages(page);
});

after(async () => { await browser?.close(); });

const form = (name) => `[data-form="${name}"]`;
const control = (f, c) => `${form(f)} [data-control="${c}"]`;

async function screenshot(name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: `${shots}/${name}` });
}

// The model's state of every control of `formName`, as the session told it.
async function modelState(formName) {
  return page.evaluate((name) => {
    const state = {};
    let focus = '';
    const merge = (f) => {
      if (f.name !== name) return;
      if (f.declaration) { for (const k of Object.keys(state)) delete state[k]; }
      if ('focus' in f) focus = f.focus;
      for (const [c, s] of Object.entries(f.controls ?? {})) {
        state[c] = { ...(state[c] ?? {}) };
        for (const [k, v] of Object.entries(s)) { if (v === null) delete state[c][k]; else state[c][k] = v; }
      }
    };
    for (const m of window.sessionMessages) {
      if (m.type === 'picture') m.forms.forEach(merge);
      if (m.type === 'changes') { (m.opened ?? []).forEach(merge); (m.forms ?? []).forEach(merge); }
    }
    return { controls: state, focus };
  }, formName);
}

// What the page shows of every control of `formName`.
async function shown(formName) {
  return page.evaluate((name) => {
    const root = document.querySelector(`[data-form="${name}"]`);
    const result = {};
    for (const e of root.querySelectorAll('[data-control]')) {
      const input = e.matches('input, textarea, select') ? e : e.querySelector(':scope > input');
      result[e.dataset.control] = {
        kind: e.dataset.kind,
        text: input && e.dataset.kind !== 'check' && e.dataset.kind !== 'radio' ? input.value : null,
        checked: input && (e.dataset.kind === 'check' || e.dataset.kind === 'radio') ? input.checked : null,
        disabled: input ? input.disabled : e.matches('button') ? e.disabled : null,
        background: input ? getComputedStyle(input).backgroundColor : null,
        focused: input ? document.activeElement === input : document.activeElement === e,
      };
    }
    return result;
  }, formName);
}

// The filter dialog is up and the keys go to it (its operation waits for the person now).
async function filterHasTheFocus() {
  await page.waitForFunction(() => document.activeElement?.closest('[data-form="frmFiltroSoliSupri"]'));
}

async function shortCut(key, modifier = 'Control') {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// Every operation sent has been answered (one that opened a dialog is answered once it is closed).
async function settled() {
  try {
    await page.waitForFunction(() => window.unanswered.size === 0, { timeout: 20000 });
  } catch (e) {
    const dialog = await page.$eval('.dialog', (d) => d.textContent).catch(() => 'none');
    const last = await page.evaluate(() => JSON.stringify(window.sessionMessages.slice(-3)).slice(0, 600));
    throw new Error(`not settled; dialog: ${dialog}; last messages: ${last}`);
  }
}

// What a SELECT finds, the same over SQLite and Firebird: a row a line, tabs between columns.
function database(sql) {
  return execFileSync(process.env.RQM_WEB_QUERY, [process.env.RQM_DB_URL, sql], { encoding: 'utf8' }).trim();
}

// Tab (or Shift+Tab) until the model's focus is on `name`, as a person goes through the
// controls in reading order.
async function tabTo(formName, name, key = 'Tab') {
  for (let i = 0; i < 40 && (await modelState(formName)).focus !== name; i++) {
    // Tab moves from cell to cell in the item grid: Ctrl+Tab leaves it, as on the desktop.
    const leave = (await modelState(formName)).focus === 'dbgItensSol';
    if (leave) await page.keyboard.down('Control');
    if (key === 'BackTab') await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (key === 'BackTab') await page.keyboard.up('Shift');
    if (leave) await page.keyboard.up('Control');
    await settled();
  }
  assert.equal((await modelState(formName)).focus, name, `Tab did not reach ${name}`);
}

// A person tabs to the field, types, and leaves it with Tab.
async function typeInto(formName, name, text) {
  await tabTo(formName, name);
  await page.keyboard.type(text);
  await page.keyboard.press('Tab');
  await settled();
}

function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}

async function agreeWithModel(formName) {
  const model = await modelState(formName);
  const view = await shown(formName);
  let compared = 0;
  for (const [name, s] of Object.entries(model.controls)) {
    const v = view[name];
    assert.ok(v, `${name} is not in the page`);
    if (v.kind === 'edit' || v.kind === 'memo') {
      assert.equal(v.text, s.text ?? '', `${name}: text`);
      assert.equal(v.disabled, s.enabled === false, `${name}: enabled`);
      assert.equal(v.background, rgb(s.color), `${name}: colour`);
      compared++;
    }
    if (v.kind === 'check' || v.kind === 'radio') {
      assert.equal(v.checked, !!s.checked, `${name}: checked`);
      assert.equal(v.disabled, s.enabled === false, `${name}: enabled`);
      compared++;
    }
    if (v.kind === 'button') { assert.equal(v.disabled, s.enabled === false, `${name}: enabled`); compared++; }
  }
  if (model.focus && view[model.focus] && ['edit', 'memo', 'check', 'radio', 'grid'].includes(view[model.focus].kind))
    assert.ok(view[model.focus].focused, `the focus is on ${model.focus} in the model, not in the page`);
  assert.ok(compared > 5, `only ${compared} controls compared`);
}

test('the operator signs in by keyboard and the filter dialog opens over the screen', async () => {
  await page.goto(url);
  await page.waitForSelector('#signin-operator:focus');
  await page.keyboard.type('admin');
  await page.keyboard.press('Tab');
  await page.keyboard.type('not-the-password');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#signin-message').textContent.length > 12);
  assert.ok(!(await page.$(form('frmSoliSupri'))));
  await page.waitForSelector('#signin-password:focus');
  await page.keyboard.type('admin-demo');
  await page.keyboard.press('Enter');
  await page.waitForSelector(form('frmFiltroSoliSupri'), { timeout: 20000 });
  await page.waitForSelector(form('frmSoliSupri'));
  // The dialog is modal: the screen behind it takes nothing.
  assert.equal(await page.$eval(form('frmSoliSupri'), (e) => e.inert), true);
  await screenshot('web-filter-dialog.png');
  await agreeWithModel('frmFiltroSoliSupri');
});

test('the filter dialog works as the model says: a refusal shows as a modal message', async () => {
  const filter = 'frmFiltroSoliSupri';
  await tabTo(filter, 'rbtTipoSupList');
  await page.keyboard.press('Space');
  await page.waitForFunction((s) => !document.querySelector(s).disabled, {}, control(filter, 'btnPesqTipoSup'));
  await settled();
  await page.keyboard.press('Enter');  // Confirmar, the default button
  await page.waitForSelector('.dialog[data-kind="message"]');
  const text = await page.$eval('.dialog .text', (e) => e.textContent);
  assert.ok(text.length > 5, text);
  // Escape answers the message as on the desktop; the focus goes where the model put it.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('.dialog'));
  await page.waitForFunction((s) => document.activeElement?.closest('[data-control]')?.dataset.control === s, {}, 'rbtTipoSupList');
  await agreeWithModel('frmFiltroSoliSupri');
  await tabTo(filter, 'rbtTipoSupTds', 'BackTab');
  await page.keyboard.press('Space');
  await page.waitForFunction((s) => document.querySelector(s).disabled, {}, control('frmFiltroSoliSupri', 'btnPesqTipoSup'));
});

test('Enter confirms: the list shows as the model paints it, and keys move through it', async () => {
  await page.keyboard.press('Enter');  // the dialog's default button
  await page.waitForFunction(() => !document.querySelector('[data-form="frmFiltroSoliSupri"]'), { timeout: 20000 });
  const grid = control('frmSoliSupri', 'dbgPadrao');
  await page.waitForFunction((s) => Number(document.querySelector(s)?.dataset.rows) >= 4, {}, grid);
  const texts = await page.$$eval(`${grid} .op`, (ops) => ops.map((o) => o.textContent));
  assert.ok(texts.includes('Rota Viagens'), texts.join('|'));
  assert.ok(texts.includes('450,00'), 'amounts in Brazilian format');
  await screenshot('web-list-page.png');
  assert.equal((await modelState('frmSoliSupri')).focus, 'dbgPadrao', 'the list has not the focus');
  await page.waitForFunction((s) => document.activeElement === document.querySelector(s), {}, grid);
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction((s) => document.querySelector(s).dataset.row === '1', {}, grid);
  await agreeWithModel('frmSoliSupri');
  // Ctrl+L opens the filter again; Escape presses its Cancelar.
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyL');
  await page.keyboard.up('Control');
  await page.waitForSelector(form('frmFiltroSoliSupri'));
  await filterHasTheFocus();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('[data-form="frmFiltroSoliSupri"]'));
  // Enter on a row of the list opens it on the form page; Ctrl+PgUp and Ctrl+PgDown change pages.
  const selected = (name) => page.waitForFunction((p) => document.querySelector(`[data-page="${p}"]`).getAttribute('aria-selected') === 'true', {}, name);
  await page.keyboard.press('Enter');
  await selected('tshFormulario');
  await settled();
  await shortCut('PageUp');
  await selected('tshFolhaDados');
  await settled();
  await shortCut('PageDown');
  await selected('tshFormulario');
  await settled();
  await screenshot('web-form-page.png');
  await agreeWithModel('frmSoliSupri');
});

// The menus by keyboard, as the desktop's menu bar: Alt and a menu's letter open it, arrows go
// through it, Escape closes it and leaves the bar lit, a second Escape gives the focus back; an
// entry's letter chooses it. The Operação menu's Folha de Dados and Formulário change pages
// where a browser window keeps Ctrl+PgUp and Ctrl+PgDown for itself.
test("the menus are worked by keyboard: Alt and a letter, arrows, Escape, an entry's letter", async () => {
  const screen = 'frmSoliSupri';
  const menuFocus = async (name) => {
    try {
      await page.waitForFunction((n) => document.activeElement?.dataset.menu === n, { timeout: 5000 }, name);
    } catch (e) {
      const at = await page.evaluate(() => `${document.activeElement?.outerHTML.slice(0, 200)}`);
      throw new Error(`the focus is not on the menu entry ${name} but on ${at}`);
    }
  };
  const selected = (name) => page.waitForFunction((p) => document.querySelector(`[data-page="${p}"]`).getAttribute('aria-selected') === 'true', {}, name);
  const openMenus = () => page.$$eval(`${form(screen)} .menu.open > button`, (b) => b.map((e) => e.dataset.menu));
  assert.equal((await modelState(screen)).controls.pgcPadrao.activePage, 'tshFormulario');
  const focusBefore = (await modelState(screen)).focus;
  const heard = await page.evaluate(() => window.sessionMessages.length);
  assert.equal(await page.$eval(`${form(screen)} [data-menu="mnuOperacao"] u`, (u) => u.textContent), 'O', 'the letter is marked');
  await shortCut('KeyO', 'Alt');
  await menuFocus('mnuFolhaDados');
  assert.deepEqual(await openMenus(), ['mnuOperacao']);
  await page.keyboard.press('ArrowDown');
  await menuFocus('mnuFormulario');
  await page.keyboard.press('ArrowUp');
  await menuFocus('mnuFolhaDados');
  await page.keyboard.press('ArrowRight');
  await menuFocus('mnuIncluir');
  assert.deepEqual(await openMenus(), ['mnuManutencao']);
  await page.keyboard.press('Escape');
  await menuFocus('mnuManutencao');
  assert.deepEqual(await openMenus(), [], 'Escape left a menu open');
  await page.keyboard.press('ArrowLeft');
  await menuFocus('mnuOperacao');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.activeElement?.closest('.menubar'));
  // Alt alone lights the bar; Down opens the lit menu; Escape twice gives the focus back.
  await page.keyboard.press('Alt');
  await menuFocus('mnuOperacao');
  assert.deepEqual(await openMenus(), []);
  await page.keyboard.press('ArrowDown');
  await menuFocus('mnuFolhaDados');
  await page.keyboard.press('Escape');
  await menuFocus('mnuOperacao');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.activeElement?.closest('.menubar'));
  assert.equal(await page.evaluate(() => window.sessionMessages.length), heard, 'working the menu sent something');
  assert.equal((await modelState(screen)).focus, focusBefore, 'the menu moved the model\'s focus');
  await agreeWithModel(screen);
  // Alt+O and an entry's letter: D, Dados Adicionais, where the focus goes along into the page
  // as on the desktop (on its first control that may take it, else on the tabs); F and O, the
  // list and the form page again.
  const fromMenu = async (letter, pageName) => {
    await shortCut('KeyO', 'Alt');
    await menuFocus('mnuFolhaDados');
    await page.keyboard.press(letter);
    await selected(pageName);
    await settled();
    const model = await modelState(screen);
    assert.equal(model.controls.pgcPadrao.activePage, pageName);
    assert.ok(model.focus, `no focus after ${letter} (before: ${focusBefore})`);
    const inSight = await page.$eval(`${form(screen)} [data-control="${model.focus}"]`, (e) => e.offsetParent !== null);
    assert.ok(inSight, `the focus is on ${model.focus}, out of sight`);
    await agreeWithModel(screen);
  };
  await fromMenu('KeyD', 'tshDadosAdic');
  await fromMenu('KeyF', 'tshFolhaDados');
  await fromMenu('KeyO', 'tshFormulario');
});

test('a request with two lines is made, changed, noticed, found again and a line deleted, checked in the database', async () => {
  const before = Number(database('SELECT COUNT(*) FROM SOLISUPRI'));
  const screen = 'frmSoliSupri';
  // Back on the list, Ctrl+I is Incluir (in the item grid it would insert a line); the focus
  // goes to the first field, Tab goes on in reading order.
  await shortCut('PageUp');
  await settled();
  assert.equal((await modelState(screen)).controls.pgcPadrao.activePage, 'tshFolhaDados');
  await shortCut('KeyI');
  await settled();
  assert.equal((await modelState(screen)).controls.sbtConfirmar?.enabled, true, 'not inserting');
  await typeInto(screen, 'dbeCdFiliSolicitante', '1');
  // F4 opens the search of the type's code; typing filters it, Enter picks.
  await tabTo(screen, 'dbeCdTipoSup');
  await page.keyboard.press('F4');
  await page.waitForSelector('.dialog[data-kind="search"]');
  await page.keyboard.type('Treinamento');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('.dialog'));
  await settled();
  assert.equal((await modelState(screen)).controls.dbeCdTipoSup.text, '005');
  await typeInto(screen, 'dbeCdFornecedBene', '12345678000195');
  assert.equal((await modelState(screen)).controls.dbeCdTipoSup.text, '005');
  await agreeWithModel(screen);

  // The item grid reached by Tab, Home for its first column, the code through the product
  // mask, Tab on to the quantity and the value.
  const grid = control(screen, 'dbgItensSol');
  const items = () => modelState(screen).then((m) => m.controls.dbgItensSol);
  await tabTo(screen, 'dbgItensSol');
  await page.keyboard.press('Home');
  await settled();
  if (!(await items()).inserting) { await page.keyboard.press('ArrowDown'); await settled(); }
  assert.ok((await items()).inserting, 'no new line');
  const title = async () => { const g = await items(); return g.columns[g.column].title; };
  const typeLine = async (code, quantity, value) => {
    await page.keyboard.type(code);
    await page.keyboard.press('Tab');
    await settled();
    for (let i = 0; i < 8 && (await title()) !== 'Quantidade'; i++) { await page.keyboard.press('Tab'); await settled(); }
    assert.equal(await title(), 'Quantidade');
    await page.keyboard.type(quantity);
    await page.keyboard.press('Tab');
    await settled();
    await page.keyboard.type(value);
    await page.keyboard.press('Tab');
    await settled();
  };
  await typeLine('0101001', '2', '120');
  // Home goes back to the code, Down starts the next line, as on the desktop.
  await page.keyboard.press('Home');
  await settled();
  await page.keyboard.press('ArrowDown');
  await settled();
  assert.equal((await items()).rowCount, 2, 'no second line');
  await typeLine('0101002', '3', '100');
  // Ctrl+Tab leaves the grid, where Tab goes from cell to cell, and changes no page;
  // Shift+Tab comes back.
  await shortCut('Tab');
  await settled();
  assert.notEqual((await modelState(screen)).focus, 'dbgItensSol', 'Ctrl+Tab stayed in the grid');
  assert.equal((await modelState(screen)).controls.pgcPadrao.activePage, 'tshFormulario');
  await shortCut('Tab', 'Shift');
  await settled();
  assert.equal((await modelState(screen)).focus, 'dbgItensSol', 'Shift+Tab did not come back');
  const painted = await page.$$eval(`${grid} .op`, (ops) => ops.map((o) => o.textContent));
  assert.ok(painted.includes('Passagem aérea'), painted.join('|'));
  await agreeWithModel(screen);

  // Ctrl+G confirms: the request and its line are in the database.
  await shortCut('KeyG');
  await settled();
  assert.equal(await page.$('.dialog'), null, 'a message came up');
  assert.equal(Number(database('SELECT COUNT(*) FROM SOLISUPRI')), before + 1);
  const number = database('SELECT MAX(NRSOLISUPRI) FROM SOLISUPRI');
  const lines = () => database(`SELECT CAST(QTPRODSOLISUP AS INTEGER), CAST(VRITEMSOLISUP AS INTEGER) FROM ITEMSOLISUPRI WHERE NRSOLISUPRI = '${number}' ORDER BY CDPRODSOLISUP`)
    .split('\n').filter((row) => row).map((row) => row.replace('\t', ' x ')).join('; ');
  assert.equal(lines(), '2 x 120; 3 x 100');
  assert.equal((await modelState(screen)).controls.dbeNmSol.text, number);
  await agreeWithModel(screen);

  // Ctrl+A changes it: a note typed into the memo, Ctrl+G again.
  await shortCut('KeyA');
  await settled();
  await tabTo(screen, 'mmoObservacao');
  await page.keyboard.type('Revisada no navegador');
  await shortCut('KeyG');
  await settled();
  assert.equal(await page.$('.dialog'), null, 'a message came up');
  assert.equal(database(`SELECT DSOBSSOLISUP FROM SOLISUPRI WHERE NRSOLISUPRI = '${number}'`), 'Revisada no navegador');
  await agreeWithModel(screen);

  // Ctrl+M sends the notice: the module's message, answered with Enter; the mail is spooled.
  await shortCut('KeyM');
  await page.waitForSelector('.dialog[data-kind="message"]');
  assert.equal(await page.$eval('.dialog .text', (e) => e.textContent), 'E-mail enviado com sucesso!');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('.dialog'));
  await settled();
  assert.ok(readdirSync(process.env.RQM_MAIL_SPOOL).length > 0, 'no mail in the spool');

  // The second line deleted from the grid: Ctrl+End, Ctrl+Del, Enter is Sim; Ctrl+G stores it.
  await tabTo(screen, 'dbgItensSol', 'BackTab');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  await settled();
  assert.equal((await modelState(screen)).focus, 'dbgItensSol');
  await shortCut('Delete');
  await page.waitForSelector('.dialog[data-kind="message"]');
  assert.match(await page.$eval('.dialog .text', (e) => e.textContent), /exclusão/);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('.dialog'));
  await settled();
  assert.equal((await items()).rowCount, 1);
  await shortCut('KeyG');
  await settled();
  assert.equal(lines(), '2 x 120');
  await agreeWithModel(screen);

  // Ctrl+L and the filter again, Alt+C for its Confirmar: the new request is in the list.
  await shortCut('KeyL');
  await page.waitForSelector(form('frmFiltroSoliSupri'));
  await filterHasTheFocus();
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => !document.querySelector('[data-form="frmFiltroSoliSupri"]'));
  await settled();
  if ((await modelState(screen)).controls.pgcPadrao?.activePage !== 'tshFolhaDados') {
    await shortCut('PageUp');
    await settled();
  }
  const list = control(screen, 'dbgPadrao');
  const rows = await page.$$eval(`${list} .op`, (ops) => ops.map((o) => o.textContent));
  assert.ok(rows.includes('Treinamento'), rows.join('|'));
  await agreeWithModel(screen);
});

test('a killed session process is told, and the page offers to open the screen again', async () => {
  const started = [...readFileSync(process.env.RQM_WEB_LOG, 'utf8').matchAll(/session of ADMIN started \(process (\d+)\)/g)];
  const pid = Number(started.at(-1)[1]);
  process.kill(pid, 'SIGKILL');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 10000 });
  const message = await page.$eval('#ended-message', (e) => e.textContent);
  assert.match(message, /Nenhuma outra sessão foi afetada/);
  assert.ok(!(await page.$(form('frmSoliSupri'))));
  await page.keyboard.press('Enter');  // the button has the focus
  await page.waitForSelector('#signin:not([hidden])');
});
