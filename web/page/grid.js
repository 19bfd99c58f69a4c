// The data-aware grid: what the model's canvas recorded for the rows the page shows, replayed
// as positioned boxes; titles, indicator, lines and the cell's button are the page's own.

import { fontCss } from './style.js';

function box(className, left, top, width, height) {
  const e = document.createElement('div');
  e.className = className;
  e.style.left = `${left}px`;
  e.style.top = `${top}px`;
  if (width !== undefined) e.style.width = `${Math.max(0, width)}px`;
  if (height !== undefined) e.style.height = `${Math.max(0, height)}px`;
  return e;
}

export class GridView {
  constructor(element, view) {
    this.element = element;
    this.view = view;  // the form's view: send(), imageOf(picture)
    this.state = null;
    element.tabIndex = 0;
    element.addEventListener('mousedown', (event) => this.pressed(event));
    element.addEventListener('wheel', (event) => this.wheel(event), { passive: false });
    new ResizeObserver(() => this.fitRows()).observe(element);
  }

  apply(state) {
    this.state = state;
    this.paint();
    this.fitRows();
  }

  // Tells the session how many rows fit, when that changed.
  fitRows() {
    const s = this.state;
    if (!s || this.element.clientHeight === 0) return;
    const count = Math.max(1, Math.floor((this.element.clientHeight - (s.titles ? s.top : 0)) / s.rowHeight));
    if (count !== s.count && count !== this.askedCount) {
      this.askedCount = count;
      this.view.send({ op: 'viewport', first: s.first, count });
    }
  }

  wheel(event) {
    const s = this.state;
    if (!s) return;
    event.preventDefault();
    const first = Math.max(0, Math.min(s.rowCount - s.count, s.first + (event.deltaY > 0 ? 3 : -3)));
    if (first !== s.first) this.view.send({ op: 'viewport', first, count: s.count });
  }

  pressed(event) {
    const s = this.state;
    if (!s || event.button !== 0) return;
    const r = this.element.getBoundingClientRect();
    const x = event.clientX - r.left, y = event.clientY - r.top;
    if (s.titles && y < s.top) { this.view.send({ op: 'focus' }); return; }
    const row = s.first + Math.floor((y - (s.titles ? s.top : 0)) / s.rowHeight);
    const column = s.columns.findIndex((c) => c.visible && x >= c.left && x < c.left + c.width);
    if (row >= s.rowCount || column < 0) { this.view.send({ op: 'focus' }); return; }
    const col = s.columns[column];
    if (row === s.row && column === s.column && col.ellipsis && x >= col.left + col.width - 16) {
      this.view.send({ op: 'ellipsis' });
      event.preventDefault();
      return;
    }
    this.view.send({ op: 'cell', row, column });
    event.preventDefault();
    this.element.focus({ preventScroll: true });
  }

  paint() {
    const s = this.state;
    const parts = [];
    const top = s.titles ? s.top : 0;
    const rowsShown = Math.max(0, Math.min(s.count, s.rowCount - s.first));
    // What a drawing handler writes past the last column does not show, as on the desktop: the
    // grid's own colour stands there.
    const canvas = box('op', 0, 0, s.right, this.element.clientHeight);
    const drawn = [];
    for (const op of s.ops) {
      const [l, t, rr, b] = op.r ?? [0, 0, 0, 0];
      if (op.k === 'fill') {
        const e = box('op', l, t, rr - l, b - t);
        e.style.background = op.c;
        drawn.push(e);
      } else if (op.k === 'text' && op.a) {
        // Against the cell's edges, with the margin a left-aligned text keeps at its left,
        // clipped to the rectangle the text was given (a free text: to its cell).
        const [cl, ct, cr, cb] = op.cell;
        const [xl, xt, xr, xb] = op.free ? op.cell : [l, t, rr, b];
        const margin = Math.min(4, Math.max(1, op.x - cl));
        const clip = box('op', xl, xt, xr - xl, xb - xt);
        const e = box('op', cl + margin - xl, ct - xt, cr - cl - 2 * margin - 1, cb - ct);
        e.textContent = op.t;
        e.style.lineHeight = `${cb - ct}px`;
        e.style.textAlign = op.a;
        Object.assign(e.style, fontCss(op.f));
        clip.append(e);
        drawn.push(clip);
      } else if (op.k === 'text') {
        const e = op.free ? box('op', op.x, op.y) : box('op', op.x, t, rr - op.x, b - t);
        e.textContent = op.t;
        if (!op.free) e.style.lineHeight = `${b - t}px`;
        Object.assign(e.style, fontCss(op.f));
        drawn.push(e);
      } else if (op.k === 'image') {
        const url = this.view.imageOf(op.t);
        if (url) {
          const img = document.createElement('img');
          img.src = url;
          img.className = 'op image';
          img.style.left = `${op.x}px`;
          img.style.top = `${op.y}px`;
          drawn.push(img);
        }
      }
    }
    canvas.append(...drawn);
    parts.push(canvas);
    // Lines between the cells of the rows shown.
    const bottom = top + rowsShown * s.rowHeight;
    for (const c of s.columns) {
      if (!c.visible) continue;
      parts.push(box('vline', c.left + c.width - 1, top, undefined, bottom - top));
    }
    for (let i = 1; i <= rowsShown; i++) parts.push(box('hline', s.left, top + i * s.rowHeight - 1, s.right - s.left));
    // The open cell and its button.
    const current = s.row - s.first;
    if (s.row >= 0 && current >= 0 && current < s.count && s.columns[s.column]) {
      const col = s.columns[s.column];
      const y = top + current * s.rowHeight;
      if (s.editor) {
        const e = box('editor', col.left, y, col.width - 1, s.rowHeight - 1);
        e.textContent = s.editorText ?? '';
        e.style.lineHeight = `${s.rowHeight - 1}px`;
        parts.push(e);
      }
      if (col.ellipsis) {
        const e = box('ellipsis', col.left + col.width - 16, y, undefined, s.rowHeight);
        e.textContent = '...';
        parts.push(e);
      }
    }
    if (s.indicator) {
      parts.push(box('indicator', 0, top, s.left, this.element.clientHeight));
      if (current >= 0 && current < s.count && s.row >= 0) {
        const mark = box('mark', 1, top + current * s.rowHeight, s.left - 2, s.rowHeight);
        mark.textContent = s.inserting ? '*' : '\u25B6';
        mark.style.lineHeight = `${s.rowHeight}px`;
        parts.push(mark);
      }
    }
    if (s.titles) {
      const titles = box('titles', 0, 0, undefined, s.top);
      for (const c of s.columns) {
        if (!c.visible) continue;
        const t = box('title', c.left, 0, c.width);
        t.textContent = c.title;
        titles.append(t);
      }
      parts.push(titles);
    }
    this.element.replaceChildren(...parts);
    this.element.dataset.rows = s.rowCount;
    this.element.dataset.row = s.row;
  }
}
