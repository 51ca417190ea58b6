// Pictures and models dropped onto the page (or picked with the file
// button) that the page could not make into the demo's files itself, when
// its converters (convert_picture.mjs, convert_model.mjs) could not be
// loaded: such a file is answered with the command that converts it; the
// files that command writes can then be dropped here. The names of things
// the converters share are here too.

const PICTURE_STARTS = [
  [0x89, 0x50, 0x4e, 0x47],  // PNG
  [0xff, 0xd8, 0xff],        // JPEG
  [0x42, 0x4d],              // BMP
];
const PICTURE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'tga', 'bmp'];
const MODEL_EXTENSIONS = ['obj', 'stl', 'ply', 'gltf', 'glb', '3ds', 'fbx', 'dae', 'off', 'blend', 'x3d', 'lwo'];

// The role a picture's name suggests, if any.
const ROLE_WORDS = [
  ['mural', /mural|title|logo|banner/i],
  ['text', /text|caption|label|keys/i],
  ['chrome', /chrome|texture|sky|reflect/i],
];
export const ROLE_FILES = { mural: 'mural.uta', text: 'text.uta', chrome: 'chrome.uta' };

export const extensionOf = (name) => (name.includes('.') ? name.split('.').pop().toLowerCase() : '');
const quoted = (name) => (/^[\w.+-]+$/.test(name) ? name : `'${name.replace(/'/g, "'\\''")}'`);

// A picture by its first bytes or its name.
export function isPicture(name, head) {
  return PICTURE_STARTS.some((start) => start.every((b, i) => head[i] === b))
    || PICTURE_EXTENSIONS.includes(extensionOf(name));
}

// Saves bytes as a download named name.
export function saveFile(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// Under the list of files in use, emptied: where a converter shows what it made
// (#converted), with a button (#converted-save) that saves it.
export function convertedPanel(saveName, bytes) {
  let panel = document.getElementById('converted');
  if (!panel) {
    panel = document.createElement('div');
    panel.id = 'converted';
    panel.className = 'converted';
    document.getElementById('files').after(panel);
  }
  panel.replaceChildren();
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'converted-save';
  button.textContent = `Save ${saveName}`;
  button.addEventListener('click', () => saveFile(saveName, bytes));
  return { panel, button };
}

// A model by its name.
export const isModel = (name) => MODEL_EXTENSIONS.includes(extensionOf(name));

// The role a picture's name suggests, or undefined.
export const roleOf = (name) => (ROLE_WORDS.find(([, words]) => words.test(name)) || [])[0];

// What to tell about a file the demo cannot read, or null when it is not a
// picture or a model. On a touch screen files are chosen, never dropped.
export function explanation(name, head, touch = false) {
  const giveIt = (file) => (touch ? `then choose the ${file} it writes.` : `then drop the ${file} it writes here.`);
  if (isPicture(name, head)) {
    const role = roleOf(name);
    const command = `firedemo-convert picture --as ${role || 'mural'} ${quoted(name)}`;
    const other = role ? '' : ' (--as text for the caption, --as chrome for the ball\'s texture)';
    return `${name} is a picture: the page runs the demo's own files only. Make it one with `
      + `"${command}"${other}, ${giveIt(ROLE_FILES[role || 'mural'])}`;
  }
  if (isModel(name)) {
    return `${name} is a model: the page runs the demo's own files only. Make it one with `
      + `"firedemo-convert model ${quoted(name)}", ${giveIt('ball.mdl')}`;
  }
  return null;
}

// The page's converter hook: a note for the pictures and models it knows.
export async function explainFile(file) {
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  const note = explanation(file.name, head, typeof window !== 'undefined' && window.firedemo.touch);
  return note ? { note } : null;
}

// On the page (a module runs after page.js has set up its hook).
if (typeof window !== 'undefined' && window.firedemo) window.firedemo.converters.push(explainFile);

// A converter's Emscripten module, loaded on first use: script is its name
// among the page's files, factory the function the script defines. A load
// that failed is tried again when next asked for.
const converters = new Map();
export function loadConverter(script, factory) {
  if (!converters.has(script)) {
    const assets = JSON.parse(document.getElementById('assets').textContent);
    const loading = new Promise((resolve, reject) => {
      const element = document.createElement('script');
      element.src = assets[script];
      element.onload = () => window[factory]({ locateFile: (name) => assets[name] || name }).then(resolve, reject);
      element.onerror = () => reject(new Error(`${element.src} did not load`));
      document.head.append(element);
    });
    converters.set(script, loading);
    loading.catch(() => converters.delete(script));
  }
  return converters.get(script);
}
