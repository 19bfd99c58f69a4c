// The user-interface port's dialogs as modal dialogs of the page: messages and questions,
// the single-row search, the multi-row pick, naming and choosing option sets.

const ICONS = { error: '\u26D4', warning: '\u26A0', information: '\u2139', confirmation: '?' };
const TITLES = { error: 'Erro', warning: 'Aviso', information: 'Informação', confirmation: 'Confirmação' };

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// Opens `dialog` (as the session sent it); `answer(fields)` sends the person's answer.
export function openDialog(host, dialog, answer) {
  const shade = element('div', 'dialog-shade');
  shade.dataset.dialog = dialog.id;
  const box = element('div', 'dialog');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.dataset.kind = dialog.kind;
  shade.append(box);
  const done = (fields) => {
    shade.remove();
    answer(fields);
  };
  const builders = { message: buildMessage, search: buildSearch, pick: buildPick, name: buildName, choose: buildChoose };
  (builders[dialog.kind] ?? buildMessage)(box, dialog, done);
  host.append(shade);
  const first = box.querySelector('[autofocus]') ?? box.querySelector('input, button');
  first?.focus();
  // Focus stays inside the dialog: Tab cycles its own controls.
  box.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab') return;
    const stops = [...box.querySelectorAll('input, button, select')].filter((e) => !e.disabled);
    if (stops.length === 0) return;
    const at = stops.indexOf(document.activeElement);
    const next = stops[(at + (event.shiftKey ? -1 : 1) + stops.length) % stops.length];
    next.focus();
    event.preventDefault();
  });
  return shade;
}

function buildMessage(box, dialog, done) {
  box.append(element('h2', null, TITLES[dialog.dlgType] ?? 'Suprimentos'));
  const body = element('div', 'body');
  body.style.flexDirection = 'row';
  body.append(element('span', 'icon', ICONS[dialog.dlgType] ?? ''), element('div', 'text', dialog.text));
  box.append(body);
  const buttons = element('div', 'buttons');
  for (const [i, b] of dialog.buttons.entries()) {
    const button = element('button', null, b.caption);
    button.type = 'button';
    button.dataset.result = b.result;
    if (i === 0) button.autofocus = true;
    button.addEventListener('click', () => done({ result: b.result }));
    buttons.append(button);
  }
  box.append(buttons);
  box.addEventListener('keydown', (event) => {
    // Escape is No or Cancel, as on the desktop; the session knows which.
    if (event.key === 'Escape') { event.preventDefault(); done({ result: 0 }); }
  });
}

// A table of rows with a filter over every column; arrows move, Enter picks.
function rowTable(dialog, marked) {
  const wrap = element('div', 'rows');
  const table = element('table');
  const head = element('tr');
  if (marked) head.append(element('th', null, ''));
  for (const c of dialog.columns) head.append(element('th', null, c.title));
  const thead = element('thead');
  thead.append(head);
  const tbody = element('tbody');
  table.append(thead, tbody);
  wrap.append(table);
  const rows = dialog.rows.map((cells, index) => {
    const tr = element('tr');
    tr.dataset.index = index;
    if (marked) {
      const box = element('input');
      box.type = 'checkbox';
      box.tabIndex = -1;
      box.checked = marked.has(dialog.keys[index]);
      box.addEventListener('change', () => {
        if (box.checked) marked.add(dialog.keys[index]); else marked.delete(dialog.keys[index]);
      });
      const td = element('td');
      td.append(box);
      tr.append(td);
    }
    for (const text of cells) tr.append(element('td', null, text));
    tbody.append(tr);
    return tr;
  });
  let current = Math.max(0, dialog.current ?? 0);
  const shown = () => rows.filter((r) => !r.hidden);
  const paint = () => {
    for (const r of rows) r.classList.toggle('current', Number(r.dataset.index) === current);
    rows[current]?.scrollIntoView({ block: 'nearest' });
  };
  const filter = (text) => {
    const needle = text.toLocaleLowerCase('pt-BR');
    for (const [i, r] of rows.entries()) r.hidden = needle !== '' && !dialog.rows[i].some((t) => t.toLocaleLowerCase('pt-BR').includes(needle));
    if (rows[current]?.hidden) current = Number(shown()[0]?.dataset.index ?? -1);
    paint();
  };
  const move = (delta) => {
    const visible = shown();
    const at = visible.findIndex((r) => Number(r.dataset.index) === current);
    const next = visible[Math.min(visible.length - 1, Math.max(0, at + delta))];
    if (next) current = Number(next.dataset.index);
    paint();
  };
  paint();
  return { wrap, rows, filter, move, current: () => current, setCurrent: (i) => { current = i; paint(); } };
}

function buildSearch(box, dialog, done, marked) {
  box.append(element('h2', null, dialog.title || 'Pesquisa'));
  const body = element('div', 'body');
  const find = element('input', 'edit');
  find.placeholder = 'Filtrar';
  find.autofocus = true;
  const table = rowTable(dialog, marked);
  find.addEventListener('input', () => table.filter(find.value));
  body.append(find, table.wrap);
  box.append(body);
  const buttons = element('div', 'buttons');
  const ok = element('button', null, 'OK');
  const cancel = element('button', null, 'Cancelar');
  ok.type = cancel.type = 'button';
  const pick = () => (marked ? done({ keys: [...marked] }) : done({ row: table.current() >= 0 ? table.current() : null }));
  ok.addEventListener('click', pick);
  cancel.addEventListener('click', () => done(marked ? { keys: null } : { row: null }));
  buttons.append(ok, cancel);
  box.append(buttons);
  for (const r of table.rows) {
    r.addEventListener('click', () => table.setCurrent(Number(r.dataset.index)));
    r.addEventListener('dblclick', () => { table.setCurrent(Number(r.dataset.index)); pick(); });
  }
  box.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown') { table.move(1); event.preventDefault(); }
    else if (event.key === 'ArrowUp') { table.move(-1); event.preventDefault(); }
    else if (event.key === 'PageDown') { table.move(10); event.preventDefault(); }
    else if (event.key === 'PageUp') { table.move(-10); event.preventDefault(); }
    else if (event.key === 'Enter' && event.target.tagName !== 'BUTTON') { pick(); event.preventDefault(); }
    else if (event.key === 'Escape') { cancel.click(); event.preventDefault(); }
    else if (marked && event.key === ' ' && event.target === find && find.value === '') {
      const key = dialog.keys[table.current()];
      if (key !== undefined) {
        if (marked.has(key)) marked.delete(key); else marked.add(key);
        const box = table.rows[table.current()].querySelector('input');
        box.checked = marked.has(key);
      }
      event.preventDefault();
    }
  });
}

function buildPick(box, dialog, done) {
  buildSearch(box, dialog, done, new Set(dialog.selected));
}

function buildName(box, dialog, done) {
  box.append(element('h2', null, 'Salvar opções'));
  const body = element('div', 'body');
  const input = element('input', 'edit');
  input.autofocus = true;
  input.maxLength = 100;
  const list = element('datalist');
  list.id = `names-${dialog.id}`;
  for (const n of dialog.names) list.append(new Option(n));
  input.setAttribute('list', list.id);
  body.append(element('label', null, 'Nome das opções'), input, list);
  box.append(body);
  addOkCancel(box, () => done({ name: input.value }), () => done({ name: null }));
}

function buildChoose(box, dialog, done) {
  box.append(element('h2', null, 'Carregar opções'));
  const body = element('div', 'body');
  const select = element('select', 'edit');
  select.size = Math.min(10, Math.max(2, dialog.names.length));
  for (const n of dialog.names) select.append(new Option(n));
  select.selectedIndex = 0;
  select.autofocus = true;
  body.append(select);
  box.append(body);
  addOkCancel(box, () => done({ name: select.value }), () => done({ name: null }));
}

function addOkCancel(box, ok, cancel) {
  const buttons = element('div', 'buttons');
  const okButton = element('button', null, 'OK');
  const cancelButton = element('button', null, 'Cancelar');
  okButton.type = cancelButton.type = 'button';
  okButton.addEventListener('click', ok);
  cancelButton.addEventListener('click', cancel);
  buttons.append(okButton, cancelButton);
  box.append(buttons);
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.target.tagName !== 'BUTTON') { event.preventDefault(); ok(); }
    if (event.key === 'Escape') { event.preventDefault(); cancel(); }
  });
}
