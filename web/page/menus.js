// A form's main menu in the page, worked by mouse or by keyboard as the desktop's menu bar is:
// Alt alone lights the bar, Alt and a menu's marked letter open that menu, the arrows go through its entries (Left and
// Right to the next menu), Enter, Space or an entry's marked letter choose it, Escape closes the
// menu and leaves the bar lit, a second Escape gives the focus back. Choosing an entry is the
// model's (`menu`); which entries there are, their captions, letters and whether they may be
// chosen come from the session.

import { showMarkedCaption } from './style.js';

function el(tag, className) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  return e;
}

export class MenuBar {
  // `choose(name)` chooses an entry; `leave()` gives the focus back to the form's control.
  constructor(items, { choose, leave }) {
    this.choose = choose;
    this.leave = leave;
    this.states = {};
    this.buttons = new Map();
    this.tops = [];
    this.element = el('nav', 'menubar');
    for (const top of items) this.tops.push(this.buildTop(top));
    document.addEventListener('mousedown', (e) => { if (!this.element.contains(e.target)) this.closeAll(); });
  }

  buildTop(top) {
    const menu = el('div', 'menu');
    const button = el('button');
    button.type = 'button';
    button.tabIndex = -1;
    button.dataset.menu = top.name;
    const dropdown = el('div', 'dropdown');
    dropdown.setAttribute('role', 'menu');
    const entry = { name: top.name, menu, button, entries: [] };
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      const open = menu.classList.contains('open');
      this.closeAll();
      if (!open) menu.classList.add('open');
    });
    button.addEventListener('keydown', (e) => this.barKey(entry, e));
    for (const item of top.items ?? []) {
      if (item.separator) { dropdown.append(el('hr')); continue; }
      const b = el('button');
      b.type = 'button';
      b.tabIndex = -1;
      b.dataset.menu = item.name;
      b.setAttribute('role', 'menuitem');
      b.addEventListener('mousedown', (e) => e.preventDefault());
      b.addEventListener('click', () => this.chosen(item.name));
      b.addEventListener('keydown', (e) => this.menuKey(entry, e));
      dropdown.append(b);
      this.buttons.set(item.name, b);
      entry.entries.push({ name: item.name, button: b });
    }
    menu.append(button, dropdown);
    this.element.append(menu);
    this.buttons.set(top.name, button);
    return entry;
  }

  // A change of an entry's state: caption, marked letter, enabled, visible, checked, short cut.
  setState(name, change) {
    this.states[name] = { ...(this.states[name] ?? {}), ...change };
    const button = this.buttons.get(name);
    const s = this.states[name];
    if (!button) return;
    button.replaceChildren();
    const caption = el('span');
    const text = `${s.checked ? '\u2713 ' : ''}${s.caption ?? ''}`;
    const at = s.accel === undefined || s.accel === null ? -1 : s.accel + (s.checked ? 2 : 0);
    showMarkedCaption(caption, text, at);
    button.append(caption);
    if (s.shortCut) {
      const short = el('span', 'short');
      short.textContent = s.shortCut;
      button.append(short);
    }
    button.disabled = !s.enabled;
    button.hidden = s.visible === false;
  }

  letterOf(name) {
    const s = this.states[name];
    if (!s || s.accel === undefined || s.accel === null) return null;
    return (s.caption ?? '')[s.accel]?.toLowerCase() ?? null;
  }

  usable(name) {
    const s = this.states[name];
    return !!s && s.enabled !== false && s.visible !== false;
  }

  // Alt pressed and let go alone: the bar is lit on its first menu, as on the desktop.
  light() {
    const first = this.tops.find((t) => this.usable(t.name));
    if (!first) return false;
    this.closeAll();
    first.button.focus();
    return true;
  }

  isOpen() { return this.tops.some((t) => t.menu.classList.contains('open')); }

  closeAll() { for (const t of this.tops) t.menu.classList.remove('open'); }

  // Alt and a letter anywhere in the form: the menu it marks opens, its first entry lit. False
  // when no menu has that letter (then it is the form's: a button's letter).
  altKey(event) {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || event.key.length !== 1) return false;
    const top = this.tops.find((t) => this.usable(t.name) && this.letterOf(t.name) === event.key.toLowerCase());
    if (!top) return false;
    event.preventDefault();
    event.stopPropagation();
    this.open(top);
    return true;
  }

  open(top, last = false) {
    this.closeAll();
    top.menu.classList.add('open');
    const entries = this.shownEntries(top);
    ((last ? entries.at(-1) : entries[0])?.button ?? top.button).focus();
  }

  // The entries the arrows go through: shown and enabled, as on the desktop.
  shownEntries(top) { return top.entries.filter((e) => this.usable(e.name)); }

  step(top, from, delta) {
    const entries = this.shownEntries(top);
    if (!entries.length) return;
    const at = entries.findIndex((e) => e.button === from);
    entries[(at + delta + entries.length) % entries.length].button.focus();
  }

  neighbour(top, delta) {
    const shown = this.tops.filter((t) => this.usable(t.name));
    const at = shown.indexOf(top);
    return shown[(at + delta + shown.length) % shown.length] ?? top;
  }

  chosen(name) {
    this.closeAll();
    this.leave();
    if (this.usable(name)) this.choose(name);
  }

  // Keys on an open menu's entry.
  menuKey(top, event) {
    const key = event.key;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    let handled = true;
    if (this.altKey(event)) return;
    if (key === 'ArrowDown') this.step(top, event.target, 1);
    else if (key === 'ArrowUp') this.step(top, event.target, -1);
    else if (key === 'Home') this.shownEntries(top)[0]?.button.focus();
    else if (key === 'End') this.shownEntries(top).at(-1)?.button.focus();
    else if (key === 'ArrowRight') this.open(this.neighbour(top, 1));
    else if (key === 'ArrowLeft') this.open(this.neighbour(top, -1));
    else if (key === 'Enter' || key === ' ') {
      const name = event.target.dataset.menu;
      if (this.usable(name)) this.chosen(name);
    } else if (key === 'Escape') {
      top.menu.classList.remove('open');
      top.button.focus();
    } else if (key === 'Tab') {
      this.closeAll();
      this.leave();
    } else if (plain && key.length === 1) {
      const entry = this.shownEntries(top).find((e) => this.usable(e.name) && this.letterOf(e.name) === key.toLowerCase());
      if (entry) this.chosen(entry.name);
    } else {
      handled = false;
    }
    if (handled || plain) {
      event.preventDefault();
      event.stopPropagation();
    }
  }

  // Keys on the lit bar (after Escape closed its menu).
  barKey(top, event) {
    const key = event.key;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (this.altKey(event)) return;
    if (!plain) return;
    event.preventDefault();
    event.stopPropagation();
    if (key === 'ArrowRight') this.neighbour(top, 1).button.focus();
    else if (key === 'ArrowLeft') this.neighbour(top, -1).button.focus();
    else if (key === 'ArrowDown' || key === 'Enter' || key === ' ') this.open(top);
    else if (key === 'ArrowUp') this.open(top, true);
    else if (key === 'Escape' || key === 'Tab') this.leave();
    else if (key.length === 1) {
      const other = this.tops.find((t) => this.usable(t.name) && this.letterOf(t.name) === key.toLowerCase());
      if (other) this.open(other);
    }
  }
}
