// The page: signs the operator in, opens the session's WebSocket, renders the forms the
// session shows and its dialogs, and sends the person's operations back.

import { openDialog } from './dialogs.js';
import { shortCutOf } from './keys.js';
import { FormView } from './render.js';

const $ = (id) => document.getElementById(id);

class Page {
  constructor() {
    this.desk = $('desk');
    this.forms = new Map();
    this.socket = null;
    this.seq = 0;
    this.pending = new Map();  // seq -> sent at
    this.applyingFocus = false;
    this.dialogs = [];
    this.busy = false;
    this.veilTimer = null;
    document.addEventListener('keydown', (event) => this.documentKey(event));
    $('signin-form').addEventListener('submit', (event) => { event.preventDefault(); this.signIn(); });
    $('signout').addEventListener('click', () => this.signOut());
    // A session that still lives (the screen opened in another tab) is attached again; an ended
    // one asks for the sign-in.
    $('ended-again').addEventListener('click', () => { $('ended').hidden = true; this.start(); });
  }

  async start() {
    const me = await fetch('/me', { credentials: 'same-origin' });
    if (me.ok) this.connect((await me.json()).operator);
    else this.showSignIn();
  }

  showSignIn(message = '') {
    this.clear();
    $('signin').hidden = false;
    $('signin-message').textContent = message;
    $('signin-password').value = '';
    ($('signin-operator').value ? $('signin-password') : $('signin-operator')).focus();
  }

  async signIn() {
    const operator = $('signin-operator').value.trim().toUpperCase();
    const password = $('signin-password').value;
    $('signin-submit').disabled = true;
    $('signin-message').textContent = 'Entrando...';
    try {
      const answer = await fetch('/signin', {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ operator, password }),
      });
      $('signin-password').value = '';
      const body = await answer.json().catch(() => ({}));
      if (!answer.ok) {
        $('signin-message').textContent = body.error ?? 'A entrada foi recusada.';
        $('signin-password').focus();
        return;
      }
      $('signin').hidden = true;
      this.connect(body.operator);
    } catch {
      $('signin-message').textContent = 'O servidor web não respondeu.';
    } finally {
      $('signin-submit').disabled = false;
    }
  }

  async signOut() {
    await fetch('/signout', { method: 'POST', credentials: 'same-origin' }).catch(() => {});
    this.socket?.close();
    this.showSignIn('Você saiu.');
  }

  connect(operator) {
    $('who').textContent = `Operador ${operator}`;
    $('signout').hidden = false;
    const url = new URL('/ws', location.href);
    url.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const socket = new WebSocket(url);
    this.socket = socket;
    this.ended = false;
    socket.addEventListener('message', (event) => this.received(JSON.parse(event.data)));
    socket.addEventListener('close', () => {
      if (this.socket !== socket) return;
      this.socket = null;
      if (!this.ended) this.showEnded('A ligação com o servidor web caiu. Entre de novo para abrir a tela.');
    });
  }

  send(op) {
    if (!this.socket || this.socket.readyState !== WebSocket.OPEN) return;
    if (this.dialogs.length && op.op !== 'answer') return;  // a modal dialog is up
    op.seq = ++this.seq;
    this.pending.set(op.seq, performance.now());
    this.socket.send(JSON.stringify(op));
    this.updateVeil();
  }

  received(message) {
    switch (message.type) {
      case 'ready':
        $('who').textContent = `Operador ${message.operator} (${message.operatorName}) · Filial ${message.branch}`;
        break;
      case 'picture':
        this.clearForms();
        for (const entry of message.forms) this.open(entry);
        for (const d of message.dialogs ?? []) this.showDialog(d);
        this.busy = !!message.busy;
        this.afterChange();
        break;
      case 'changes':
        for (const name of message.closed ?? []) this.close(name);
        for (const entry of message.opened ?? []) {
          this.open(entry);
          // The operation that opened a modal form waits for the person now, not for the module.
          if (entry.modal) this.pending.clear();
        }
        for (const delta of message.forms ?? []) this.forms.get(delta.name)?.apply(delta);
        this.afterChange();
        break;
      case 'dialog':
        this.showDialog(message);
        break;
      case 'done':
        this.pending.delete(message.seq);
        this.afterChange();
        break;
      case 'refused':
        if (message.seq !== null) this.pending.delete(message.seq);
        console.warn('refused:', message.reason);
        this.afterChange();
        break;
      case 'busy':
        this.busy = message.on;
        this.updateVeil();
        break;
      case 'cursor':
        document.body.style.cursor = message.wait ? 'wait' : '';
        break;
      case 'failed':
        this.showEnded(message.message);
        break;
      case 'ended':
        this.ended = true;
        this.showEnded(message.message);
        break;
      default:
        break;
    }
  }

  open(entry) {
    this.forms.get(entry.name)?.destroy();
    this.forms.set(entry.name, new FormView(this, entry));
  }

  close(name) {
    this.forms.get(name)?.destroy();
    this.forms.delete(name);
  }

  // The form that takes the person's keys: the last modal one, else the last shown.
  topForm() {
    const forms = [...this.forms.values()];
    return forms.filter((f) => f.modal).pop() ?? forms.pop() ?? null;
  }

  afterChange() {
    this.updateVeil();
    // Forms behind a modal one or a dialog take no keys and no clicks, as on the desktop.
    const top = this.topForm();
    for (const f of this.forms.values()) f.element.inert = this.dialogs.length > 0 || (top?.modal && f !== top);
    if (this.dialogs.length) return;
    top?.applyFocus();
  }

  showDialog(dialog) {
    const shade = openDialog(document.getElementById('dialogs'), dialog, (fields) => {
      this.dialogs = this.dialogs.filter((d) => d !== shade);
      this.send({ op: 'answer', dialog: dialog.id, ...fields });
    });
    this.dialogs.push(shade);
    this.afterChange();
  }

  // The veil covers the page while the module works: at once when it says so, and after a
  // moment when an operation is still unanswered.
  updateVeil() {
    const waiting = this.pending.size > 0;
    clearTimeout(this.veilTimer);
    if (this.dialogs.length) { $('veil').hidden = true; return; }
    if (this.busy) { $('veil').hidden = false; return; }
    if (!waiting) { $('veil').hidden = true; return; }
    this.veilTimer = setTimeout(() => { if (this.pending.size && !this.dialogs.length) $('veil').hidden = false; }, 300);
  }

  documentKey(event) {
    if (event.defaultPrevented || !this.socket || this.dialogs.length) return;
    if (event.target !== document.body) return;
    const shortCut = shortCutOf(event);
    const form = this.topForm();
    if (shortCut && form) {
      event.preventDefault();
      form.send({ op: 'shortcut', keys: shortCut });
    }
  }

  showEnded(text) {
    this.clear();
    $('ended-message').textContent = text;
    $('ended').hidden = false;
    $('ended-again').focus();
  }

  clearForms() {
    for (const f of this.forms.values()) f.destroy();
    this.forms.clear();
    for (const d of this.dialogs) d.remove();
    this.dialogs = [];
  }

  clear() {
    this.clearForms();
    this.pending.clear();
    this.busy = false;
    $('veil').hidden = true;
    $('signout').hidden = true;
    $('who').textContent = '';
    if (this.socket) { const s = this.socket; this.socket = null; s.close(); }
  }
}

new Page().start();
