// One form of the control model in the page, built from the form's declaration (parents,
// alignment, cells, sizes), showing every change of the model and sending the person's
// operations back. It holds no rule of the module: every key and click goes to the session,
// and what shows is what the session says.

import { GridView } from './grid.js';
import { gridKeyOf, shortCutOf, typedText } from './keys.js';
import { MenuBar } from './menus.js';
import { bitmapUrl, fontCss, glyphText, showMarkedCaption } from './style.js';

const ENTRY_KINDS = new Set(['edit', 'memo', 'combo', 'grid']);
const FACE = '#efefef';
// Copy and paste stay the browser's; every other short cut is the form's, as on the desktop.
const EDITING_KEYS = new Set(['Ctrl+C', 'Ctrl+V', 'Ctrl+Ins', 'Shift+Ins']);

function el(tag, className) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  return e;
}

export class FormView {
  constructor(page, entry) {
    this.page = page;
    this.name = entry.name;
    this.modal = entry.modal;
    this.declaration = entry.declaration;
    this.controls = new Map();
    this.menuBar = null;
    this.focus = '';
    this.build();
    this.apply(entry);
  }

  send(op, control) {
    this.page.send({ ...op, form: this.name, ...(control ? { control } : {}) });
  }

  // The image of a picture a grid's canvas names: the form's image control of that picture.
  imageOf(picture) {
    for (const c of this.controls.values())
      if (c.kind === 'image' && c.state?.picture === picture && c.state.bitmap) return bitmapUrl(c.state.bitmap);
    return null;
  }

  build() {
    const root = el('div', `form ${this.modal ? 'modal' : 'mdi'}`);
    root.dataset.form = this.name;
    root.setAttribute('role', this.modal ? 'dialog' : 'region');
    if (this.declaration.width && this.modal) root.style.width = `${this.declaration.width}px`;
    const caption = el('div', 'caption');
    this.captionText = el('span');
    const close = el('button');
    close.type = 'button';
    close.textContent = '\u2715';
    close.title = 'Fechar';
    close.tabIndex = -1;
    close.addEventListener('click', () => this.send({ op: 'close' }));
    caption.append(this.captionText, close);
    root.append(caption);
    if (this.declaration.menu) {
      this.menuBar = new MenuBar(this.declaration.menu, {
        choose: (item) => this.send({ op: 'menu', item }),
        leave: () => this.applyFocus(true),
      });
      root.append(this.menuBar.element);
    }
    for (const d of this.declaration.controls) this.controls.set(d.name, this.createControl(d));
    const client = el('div', 'area bare grow');
    client.dataset.area = 'client';
    root.append(client);
    const children = new Map();
    for (const d of this.declaration.controls) {
      if (!children.has(d.parent)) children.set(d.parent, []);
      children.get(d.parent).push(this.controls.get(d.name));
    }
    this.layout(client, children.get('') ?? []);
    for (const c of this.controls.values()) {
      if (c.kind === 'pages') this.buildPages(c, children.get(c.name) ?? [], children);
      else if (c.area && c.kind !== 'page') this.layout(c.area, children.get(c.name) ?? []);
    }
    root.addEventListener('keydown', (event) => this.formKey(event));
    // Alt pressed and let go with no other key between lights the menu bar.
    root.addEventListener('keydown', (event) => { this.altAlone = event.key === 'Alt' && !event.ctrlKey && !event.shiftKey && !event.metaKey; }, true);
    root.addEventListener('keyup', (event) => {
      if (event.key === 'Alt' && this.altAlone && this.menuBar?.light()) event.preventDefault();
      this.altAlone = false;
    });
    root.addEventListener('mousedown', () => { this.altAlone = false; }, true);
    this.element = root;
    if (this.modal) {
      this.shade = el('div', 'modal-shade');
      document.body.append(this.shade, root);
    } else {
      this.page.desk.append(root);
    }
  }

  // Alt and a menu's letter open that menu; other short cuts pressed anywhere in the form are
  // the session's (a menu item's, a page key, a button's letter).
  formKey(event) {
    if (event.defaultPrevented) return;
    if (this.menuBar?.altKey(event)) return;
    const shortCut = shortCutOf(event);
    if (shortCut && !EDITING_KEYS.has(shortCut)) {
      event.preventDefault();
      this.send({ op: 'shortcut', keys: shortCut });
    }
  }

  // The children of a container: bars at the top and bottom, left and right, the rest in the
  // grid of rows and columns of their cells, and the client area taking what is left.
  layout(area, children) {
    const by = (align) => children.filter((c) => c.decl.align === align);
    const placed = children.filter((c) => c.decl.align === 'none' && c.decl.cell);
    const unplaced = children.filter((c) => c.decl.align === 'none' && !c.decl.cell);
    for (const c of by('top')) area.append(c.element);
    const middle = el('div', 'middle');
    area.append(middle);
    for (const c of by('left')) middle.append(c.element);
    const centre = el('div', 'centre');
    middle.append(centre);
    if (placed.length || unplaced.length) {
      const cells = el('div', 'cells');
      let nextRow = 0, lastColumn = 0;
      const used = new Set();
      for (const c of placed) {
        const [r, col, rs, cs] = c.decl.cell;
        nextRow = Math.max(nextRow, r + rs);
        lastColumn = Math.max(lastColumn, col + cs - 1);
        for (let k = col; k < col + cs; k++) used.add(k);
      }
      for (const c of placed) {
        const [r, col, rs, cs] = c.decl.cell;
        c.element.style.gridRow = `${r + 1} / span ${rs}`;
        c.element.style.gridColumn = `${col + 1} / span ${cs}`;
        cells.append(c.element);
      }
      for (const c of unplaced) {
        c.element.style.gridRow = `${++nextRow}`;
        c.element.style.gridColumn = `1 / span ${lastColumn + 1}`;
        cells.append(c.element);
      }
      // The last run of empty columns takes what is left of the row, as on the desktop.
      let spacer = lastColumn;
      while (spacer >= 0 && used.has(spacer)) spacer--;
      if (spacer < 0) spacer = lastColumn + 1;
      const columns = [];
      for (let k = 0; k <= Math.max(lastColumn, spacer); k++) columns.push(k === spacer ? '1fr' : 'auto');
      cells.style.gridTemplateColumns = columns.join(' ');
      centre.append(cells);
    }
    const clients = by('client');
    for (const c of clients) { c.element.classList.add('grow'); centre.append(c.element); }
    if (!clients.length) centre.append(el('div', 'grow'));
    for (const c of by('right')) middle.append(c.element);
    for (const c of by('bottom').reverse()) area.append(c.element);
  }

  buildPages(control, pages, children) {
    for (const page of pages) {
      const tab = el('button');
      tab.type = 'button';
      tab.setAttribute('role', 'tab');
      tab.dataset.page = page.name;
      tab.tabIndex = -1;
      tab.addEventListener('click', () => this.send({ op: 'page', page: page.name }, control.name));
      tab.addEventListener('focus', () => this.personFocused(control.name));
      tab.addEventListener('keydown', (event) => {
        if (this.tabKey(control, event)) return;
        if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
          event.preventDefault();
          const shown = pages.filter((p) => p.state?.visible !== false && p.state?.tabVisible !== false);
          const at = shown.findIndex((p) => p.name === control.state?.activePage);
          const next = shown[at + (event.key === 'ArrowRight' ? 1 : -1)];
          if (next) this.send({ op: 'page', page: next.name }, control.name);
        }
      });
      page.tab = tab;
      control.tabbar.append(tab);
      control.body.append(page.element);
      this.layout(page.area, children.get(page.name) ?? []);
    }
    control.pages = pages;
  }

  createControl(decl) {
    const c = { decl, name: decl.name, kind: decl.kind, state: null };
    const make = {
      label: () => el('span', 'label'),
      edit: () => this.entry(c, el('input', 'edit')),
      memo: () => this.entry(c, el('textarea', 'edit')),
      combo: () => this.combo(c),
      check: () => this.checkable(c, 'checkbox'),
      radio: () => this.checkable(c, 'radio'),
      radiogroup: () => this.radioGroup(c),
      button: () => this.button(c),
      image: () => { const i = el('img', 'image'); i.alt = ''; return i; },
      navigator: () => this.navigator(c),
      pages: () => this.pageControl(c),
      page: () => this.container(c, el('div', 'page')),
      groupbox: () => this.groupBox(c),
      panel: () => this.container(c, el('div', 'panel')),
      grid: () => this.grid(c),
    };
    c.element = (make[decl.kind] ?? (() => el('span', 'label')))();
    c.element.classList.add('ctl');
    c.element.dataset.control = decl.name;
    c.element.dataset.kind = decl.kind;
    if (decl.width && !['top', 'bottom', 'client'].includes(decl.align)) c.element.style.width = `${decl.width}px`;
    if (decl.height && !['left', 'right', 'client'].includes(decl.align)) c.element.style.height = `${decl.height}px`;
    if (decl.chars && !decl.width) c.element.style.minWidth = decl.chars <= 20 ? `calc(${decl.chars}ch + 14px)` : `calc(${decl.chars * 0.55}em + 14px)`;
    return c;
  }

  container(c, element) {
    c.area = el('div', 'area');
    element.append(c.area);
    return element;
  }

  groupBox(c) {
    const box = el('fieldset', 'box');
    c.legend = el('legend');
    box.append(c.legend);
    return this.container(c, box);
  }

  personFocused(name) {
    if (this.page.applyingFocus || this.focus === name) return;
    this.send({ op: 'focus' }, name);
  }

  // Tab and Shift+Tab, Enter and Escape on a control that takes no typing: the session moves
  // the focus or presses the form's default or cancel button.
  tabKey(c, event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return false;
    const key = event.key === 'Tab' ? (event.shiftKey ? 'BackTab' : 'Tab') : ['Enter', 'Escape'].includes(event.key) ? event.key : null;
    if (!key) return false;
    event.preventDefault();
    this.send({ op: 'key', key }, c.name);
    return true;
  }

  entry(c, input) {
    input.spellcheck = false;
    input.autocomplete = 'off';
    if (c.decl.textAlign) input.style.textAlign = c.decl.textAlign;
    c.input = input;
    input.addEventListener('focus', () => this.personFocused(c.name));
    input.addEventListener('keydown', (event) => {
      const shortCut = shortCutOf(event);
      if (shortCut && !EDITING_KEYS.has(shortCut)) return;  // the form's short cut
      if (shortCut) return;  // copy and paste stay the browser's
      if (event.key === 'Tab') { this.tabKey(c, event); return; }
      if (event.key === 'Delete') {
        event.preventDefault();
        if (c.state?.allSelected) this.send({ op: 'clear' }, c.name);
        return;
      }
      const text = typedText(event);
      if (text === null) return;
      if (text === '\r' && c.kind === 'memo') { event.preventDefault(); this.send({ op: 'type', text: '\r' }, c.name); return; }
      event.preventDefault();
      event.stopPropagation();
      this.send({ op: 'type', text }, c.name);
    });
    input.addEventListener('paste', (event) => {
      event.preventDefault();
      let text = event.clipboardData.getData('text/plain');
      if (c.kind !== 'memo') text = text.split(/\r?\n/)[0];
      if (text) this.send({ op: 'type', text }, c.name);
    });
    input.addEventListener('cut', (event) => event.preventDefault());
    input.addEventListener('drop', (event) => event.preventDefault());
    // Anything that changed the text on the browser's own (autofill, a dictation) is undone.
    input.addEventListener('input', () => { if (c.state) input.value = c.state.text ?? ''; });
    return input;
  }

  // A combo box: an entry field (typed into through the model as any field; a pick-only one
  // takes a letter as the model says, the next item that starts with it), a button and its list.
  // Up and Down on the closed box are the model's; F4 and Alt+Down open the list unless a search
  // stands beside the box, and in the open list the arrows, Enter and Escape are the list's own
  // until an item is picked, as on the desktop.
  combo(c) {
    const box = el('span', 'combo');
    const input = el('input', 'edit');
    if (!c.decl.editable) input.classList.add('pick');
    const drop = el('button', 'drop');
    drop.type = 'button';
    drop.tabIndex = -1;
    drop.textContent = '\u25BE';
    drop.setAttribute('aria-label', 'Abrir a lista');
    const list = el('div', 'combolist');
    list.setAttribute('role', 'listbox');
    list.hidden = true;
    box.append(input, drop, list);
    c.list = list;
    c.drop = drop;
    c.lit = -1;
    const close = () => { list.hidden = true; c.lit = -1; };
    const open = () => {
      if (c.state?.enabled === false || c.state?.readOnly) return;
      list.hidden = false;
      this.lightItem(c, Math.max(0, c.state?.itemIndex ?? 0));
    };
    const pick = (index) => {
      close();
      if (index >= 0 && index !== c.state?.itemIndex) this.send({ op: 'select', index }, c.name);
    };
    c.pick = pick;
    input.addEventListener('keydown', (event) => {
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
      const opens = (event.key === 'F4' && plain && !event.shiftKey) || (event.altKey && event.key === 'ArrowDown');
      if (!list.hidden) {
        const items = c.state?.items ?? [];
        const steps = { ArrowDown: 1, ArrowUp: -1 };
        if (plain && event.key in steps) this.lightItem(c, Math.min(items.length - 1, Math.max(0, c.lit + steps[event.key])));
        else if (plain && event.key === 'Enter') pick(c.lit);
        else if (event.key === 'Tab') close();
        else if (event.key === 'Escape' || opens || (event.altKey && event.key === 'ArrowUp')) close();
        else return;
        if (event.key !== 'Tab') { event.preventDefault(); event.stopImmediatePropagation(); }
        return;
      }
      if (opens && !c.decl.search) {
        event.preventDefault();
        event.stopImmediatePropagation();
        open();
        return;
      }
      const keys = { ArrowDown: 'Down', ArrowUp: 'Up', ...(c.decl.editable ? {} : { Home: 'Home', End: 'End' }) };
      if (plain && !event.shiftKey && event.key in keys) {
        event.preventDefault();
        event.stopImmediatePropagation();
        this.send({ op: 'key', key: keys[event.key] }, c.name);
      }
    });
    input.addEventListener('blur', close);
    drop.addEventListener('mousedown', (event) => event.preventDefault());
    drop.addEventListener('click', () => {
      if (list.hidden) { input.focus(); open(); } else close();
    });
    list.addEventListener('mousedown', (event) => event.preventDefault());
    this.entry(c, input);
    return box;
  }

  lightItem(c, index) {
    c.lit = index;
    [...c.list.children].forEach((item, i) => item.classList.toggle('lit', i === index));
    c.list.children[index]?.scrollIntoView({ block: 'nearest' });
  }

  checkable(c, type) {
    const label = el('label', 'check');
    const input = el('input');
    input.type = type;
    c.input = input;
    c.text = el('span');
    label.append(input, c.text);
    input.addEventListener('focus', () => this.personFocused(c.name));
    input.addEventListener('click', (event) => { event.preventDefault(); this.send({ op: 'click' }, c.name); });
    input.addEventListener('keydown', (event) => { if (!shortCutOf(event)) this.tabKey(c, event); });
    return label;
  }

  radioGroup(c) {
    const box = el('fieldset', 'box');
    c.legend = el('legend');
    c.options = el('div', 'radiogroup');
    c.options.style.gridTemplateColumns = `repeat(${c.decl.columns ?? 1}, auto)`;
    box.append(c.legend, c.options);
    return box;
  }

  button(c) {
    const button = el('button', 'toolbutton');
    button.type = 'button';
    button.tabIndex = -1;  // a tool-bar button leaves the focus where it is
    c.glyph = el('span', 'glyph');
    c.text = el('span');
    button.append(c.glyph, c.text);
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => this.send({ op: 'click' }, c.name));
    // A button the focus reached by Tab (a search button, a dialog's): Space and Enter press it
    // (the browser's click), Tab and Shift+Tab go on in the form's order, Escape is the form's
    // cancel button, as on the desktop.
    button.addEventListener('focus', () => this.personFocused(c.name));
    button.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || shortCutOf(event)) return;
      this.tabKey(c, event);
    });
    return button;
  }

  navigator(c) {
    const bar = el('div', 'navigator');
    const glyphs = ['primeiro', 'anterior', 'proximo', 'ultimo', 'incluir', 'excluir', 'alterar', 'confirmar', 'cancelar', 'verificar'];
    c.buttons = glyphs.map((g, i) => {
      const b = el('button', 'toolbutton');
      b.type = 'button';
      b.tabIndex = -1;
      b.textContent = glyphText(g);
      b.addEventListener('mousedown', (event) => event.preventDefault());
      b.addEventListener('click', () => this.send({ op: 'navigate', button: i }, c.name));
      bar.append(b);
      return b;
    });
    return bar;
  }

  pageControl(c) {
    const tabs = el('div', 'tabs');
    c.tabbar = el('div', 'tabbar');
    c.tabbar.setAttribute('role', 'tablist');
    c.body = el('div', 'pagebody');
    tabs.append(c.tabbar, c.body);
    return tabs;
  }

  grid(c) {
    const element = el('div', 'grid');
    c.grid = new GridView(element, {
      send: (op) => this.send(op, c.name),
      imageOf: (picture) => this.imageOf(picture),
    });
    element.addEventListener('focus', () => this.personFocused(c.name));
    element.addEventListener('keydown', (event) => {
      const key = gridKeyOf(event);
      if (key) {
        event.preventDefault();
        event.stopPropagation();
        this.send({ op: 'key', key, ctrl: event.ctrlKey }, c.name);
        return;
      }
      if (shortCutOf(event)) return;
      const text = typedText(event);
      if (text === null) return;
      event.preventDefault();
      this.send({ op: 'type', text }, c.name);
    });
    element.addEventListener('paste', (event) => {
      event.preventDefault();
      const text = event.clipboardData.getData('text/plain').split(/\r?\n/)[0];
      if (text) this.send({ op: 'type', text }, c.name);
    });
    return element;
  }

  // A change of the model: only the members that changed are given; null is a member gone.
  apply(delta) {
    if ('caption' in delta) this.captionText.textContent = delta.caption ?? '';
    for (const [name, change] of Object.entries(delta.menus ?? {})) this.menuBar?.setState(name, change);
    for (const [name, change] of Object.entries(delta.controls ?? {})) {
      const c = this.controls.get(name);
      if (!c) continue;
      c.state = { ...(c.state ?? {}), ...change };
      this.showControl(c, change);
    }
    if ('focus' in delta) this.focus = delta.focus ?? '';
  }

  showControl(c, change) {
    const s = c.state;
    const e = c.element;
    if (c.kind === 'page') {
      if (c.tab) {
        c.tab.textContent = s.caption ?? '';
        c.tab.hidden = s.visible === false || s.tabVisible === false;
        c.tab.disabled = s.enabled === false;
      }
    } else if (s.visible === false) {
      e.dataset.hidden = '';
    } else {
      delete e.dataset.hidden;
    }
    if (s.enabled === false) e.dataset.disabled = ''; else delete e.dataset.disabled;
    if (c.area || c.kind === 'pages') e.inert = s.enabled === false;
    e.title = s.hint ?? '';
    Object.assign((c.input ?? e).style, fontCss(s.font));
    const paints = ENTRY_KINDS.has(c.kind) || ((c.area || c.kind === 'page') && s.color !== FACE);
    if (paints) (c.input ?? e).style.background = s.color ?? '';
    switch (c.kind) {
      case 'label':
      case 'other':
        e.textContent = s.caption ?? '';
        break;
      case 'edit':
      case 'memo':
        if (c.input.value !== (s.text ?? '')) c.input.value = s.text ?? '';
        c.input.readOnly = !!s.readOnly;
        c.input.disabled = s.enabled === false;
        this.placeCaret(c);
        break;
      case 'combo': {
        const items = s.items ?? [];
        if (c.shownItems !== items.join('\n')) {
          c.shownItems = items.join('\n');
          c.list.replaceChildren(...items.map((text, index) => {
            const item = el('div', 'item');
            item.setAttribute('role', 'option');
            item.textContent = text;
            item.addEventListener('click', () => c.pick(index));
            return item;
          }));
        }
        [...c.list.children].forEach((item, i) => item.setAttribute('aria-selected', i === s.itemIndex ? 'true' : 'false'));
        if (c.input.value !== (s.text ?? '')) c.input.value = s.text ?? '';
        c.input.readOnly = !!s.readOnly || !c.decl.editable;
        c.input.disabled = s.enabled === false;
        c.drop.disabled = s.enabled === false || !!s.readOnly;
        this.placeCaret(c);
        break;
      }
      case 'check':
      case 'radio':
        c.text.textContent = s.caption ?? '';
        c.input.checked = !!s.checked;
        c.input.disabled = s.enabled === false;
        break;
      case 'radiogroup':
        this.showRadioGroup(c);
        break;
      case 'button':
        c.glyph.textContent = glyphText(s.glyph);
        showMarkedCaption(c.text, s.caption ?? '', s.accel);
        e.disabled = s.enabled === false;
        e.setAttribute('aria-pressed', s.down ? 'true' : 'false');
        e.setAttribute('aria-label', s.caption || s.hint || s.glyph || c.name);
        break;
      case 'image':
        if (s.bitmap) e.src = bitmapUrl(s.bitmap);
        break;
      case 'navigator':
        (s.buttons ?? []).forEach((b, i) => {
          c.buttons[i].hidden = !b.visible;
          c.buttons[i].disabled = !b.enabled || s.enabled === false;
          c.buttons[i].title = b.hint ?? '';
        });
        break;
      case 'pages':
        for (const page of c.pages ?? []) {
          const active = page.name === s.activePage;
          page.tab.setAttribute('aria-selected', active ? 'true' : 'false');
          if (active) delete page.element.dataset.hidden; else page.element.dataset.hidden = '';
        }
        break;
      case 'groupbox':
        c.legend.textContent = s.caption ?? '';
        break;
      case 'grid':
        c.grid.apply(s);
        break;
      default:
        break;
    }
    if (change && 'caption' in change && c.kind === 'groupbox') c.legend.textContent = s.caption ?? '';
  }

  showRadioGroup(c) {
    const s = c.state;
    c.legend.textContent = s.caption ?? '';
    const items = s.items ?? [];
    if ((c.radios?.map((r) => r.caption).join('\n') ?? null) !== items.join('\n')) {
      c.radios = items.map((caption, index) => {
        const label = el('label', 'check');
        const input = el('input');
        input.type = 'radio';
        input.name = `${this.name}.${c.name}`;
        const text = el('span');
        text.textContent = caption;
        label.append(input, text);
        input.addEventListener('focus', () => this.personFocused(c.name));
        input.addEventListener('click', (event) => { event.preventDefault(); this.send({ op: 'select', index }, c.name); });
        input.addEventListener('keydown', (event) => {
          if (this.tabKey(c, event)) return;
          const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[event.key];
          if (step) {
            event.preventDefault();
            const next = Math.min(items.length - 1, Math.max(0, (s.itemIndex ?? 0) + step));
            this.send({ op: 'select', index: next }, c.name);
          }
        });
        return { caption, input, label };
      });
      c.options.replaceChildren(...c.radios.map((r) => r.label));
    }
    c.radios.forEach((r, i) => { r.input.checked = i === c.state.itemIndex; r.input.disabled = s.enabled === false; });
    c.input = c.radios[Math.max(0, s.itemIndex ?? 0)]?.input;
  }

  placeCaret(c) {
    if (document.activeElement !== c.input) return;
    const length = c.input.value.length;
    if (c.state.allSelected) c.input.setSelectionRange(0, length);
    else c.input.setSelectionRange(length, length);
  }

  // The element a control's focus goes to.
  focusTarget(name) {
    const c = this.controls.get(name);
    if (!c) return null;
    if (c.kind === 'pages') return c.pages?.find((p) => p.name === c.state?.activePage)?.tab ?? null;
    return c.input ?? c.element;
  }

  // The page's focus where the model has it; while the person works the menu bar, only when
  // the menu gives the focus back (`fromMenu`).
  applyFocus(fromMenu = false) {
    if (!fromMenu && this.menuBar?.element.contains(document.activeElement)) return;
    const target = this.focusTarget(this.focus);
    if (!target || document.activeElement === target) return;
    this.page.applyingFocus = true;
    target.focus({ preventScroll: false });
    this.page.applyingFocus = false;
    const c = this.controls.get(this.focus);
    if (c && ['edit', 'memo', 'combo'].includes(c.kind)) this.placeCaret(c);
  }

  destroy() {
    this.element.remove();
    this.shade?.remove();
  }
}
