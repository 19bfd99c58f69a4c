// The model's fonts as CSS; the model's standard font (8 points) is the page's own size.

export function fontCss(font) {
  const css = { fontWeight: '', fontStyle: '', fontSize: '', color: '' };
  if (!font) return css;
  if (font.bold) css.fontWeight = 'bold';
  if (font.italic) css.fontStyle = 'italic';
  if (font.size) css.fontSize = `${(13 * font.size) / 8}px`;
  if (font.color) css.color = font.color;
  return css;
}

// Pictures drawn in code (the situation lamps): their pixels as an image the page can show.
const cache = new Map();
export function bitmapUrl(bitmap) {
  const key = `${bitmap.w}x${bitmap.h}:${bitmap.px}`;
  if (cache.has(key)) return cache.get(key);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.w;
  canvas.height = bitmap.h;
  const context = canvas.getContext('2d');
  const image = context.createImageData(bitmap.w, bitmap.h);
  for (let i = 0; i < bitmap.w * bitmap.h; i++) {
    const hex = bitmap.px.substr(i * 6, 6);
    image.data[i * 4] = parseInt(hex.substr(0, 2), 16);
    image.data[i * 4 + 1] = parseInt(hex.substr(2, 2), 16);
    image.data[i * 4 + 2] = parseInt(hex.substr(4, 2), 16);
    image.data[i * 4 + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  const url = canvas.toDataURL('image/png');
  cache.set(key, url);
  return url;
}

// Tool-bar glyphs by name: the desktop draws them in code, the page shows a symbol.
const GLYPHS = {
  incluir: '\u271A', excluir: '\u2716', alterar: '\u270E', confirmar: '\u2714', cancelar: '\u21B6',
  pesquisar: '\u2026', pesquisa: '\u2026', imprimir: '\u25A4', verificar: '\u21BB', email: '\u2709',
  ajuda: '?', fechar: '\u2715', salvar: '\u2913', carregar: '\u2912', filtro: '\u25BD',
  primeiro: '\u00AB', anterior: '\u2039', proximo: '\u203A', ultimo: '\u00BB',
};
export function glyphText(name) {
  if (!name) return '';
  return GLYPHS[name.toLowerCase()] ?? '\u25A0';
}

// Fills `element` with `text`, the letter at `at` (the caption's marked letter; -1 or none: no
// letter) underlined, as the desktop shows a caption's accelerator.
export function showMarkedCaption(element, text, at) {
  if (at === undefined || at === null || at < 0 || at >= text.length) {
    element.textContent = text;
    return;
  }
  const letter = document.createElement('u');
  letter.textContent = text[at];
  element.replaceChildren(text.slice(0, at), letter, text.slice(at + 1));
}
