// The person's keys in the terms the session takes: characters typed, named keys, short cuts.

const CONTROL_CHARS = { Backspace: '\b', Enter: '\r', Escape: '\x1b' };

// "Ctrl+L", "F5", "Ctrl+Del": the portable text of a short cut, or null for a plain key.
export function shortCutOf(event) {
  const fkey = /^F([1-9]|1[0-2])$/.test(event.key);
  if (!event.ctrlKey && !event.altKey && !event.metaKey && !fkey) return null;
  if (['Control', 'Alt', 'Shift', 'Meta'].includes(event.key)) return null;
  const names = { Delete: 'Del', Insert: 'Ins', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Enter: 'Enter', Escape: 'Esc' };
  let key = names[event.key] ?? (event.key.length === 1 ? event.key.toUpperCase() : event.key);
  const parts = [];
  if (event.ctrlKey) parts.push('Ctrl');
  if (event.shiftKey) parts.push('Shift');
  if (event.altKey) parts.push('Alt');
  parts.push(key);
  return parts.join('+');
}

// What typing this key gives an entry control: its character, or the control character of
// Backspace, Enter and Escape; null for anything else.
export function typedText(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  if (event.key in CONTROL_CHARS) return CONTROL_CHARS[event.key];
  if (event.key.length === 1) return event.key;
  return null;
}

const GRID_KEYS = { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End', Insert: 'Insert' };

// A grid's own key: movement, Tab, Insert, the cell's button (Ctrl+Enter, Alt+Down).
export function gridKeyOf(event) {
  if ((event.ctrlKey && event.key === 'Enter') || (event.altKey && event.key === 'ArrowDown') ||
      (event.key === 'F4' && !event.ctrlKey && !event.altKey && !event.shiftKey)) return 'CellButton';
  // Ctrl+Tab is the page key (it leaves a grid that takes Tab itself), as on the desktop.
  if (event.key === 'Tab' && !event.ctrlKey) return event.shiftKey ? 'BackTab' : 'Tab';
  if (event.altKey || event.metaKey) return null;
  if (event.ctrlKey && !['Home', 'End'].includes(event.key)) return null;
  return GRID_KEYS[event.key] ?? null;
}
