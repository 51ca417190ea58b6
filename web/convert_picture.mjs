// Pictures dropped onto the page (or chosen) made into the demo's picture
// files here, by firedemo-convert's own code built for the page
// (firedemo-convert.wasm: the command's picture code, libimagequant and zlib
// from Debian's sources), so a picture gives the bytes the command gives.
// The role comes from the picture's name, as the command's advice did;
// controls under the files in use pick another and make a plain background
// see-through, and a button saves the file.
// Models are still answered with the command (make_your_own.mjs).

// As the command: larger pictures are refused unread.
export const MOST_PICTURE_BYTES = 256 << 20;
const ROLE_NAMES = { mural: 'the mural', text: 'the caption', chrome: "the ball's chrome" };

// The page's files by the names it asks for (they are named by content).
const assets = typeof document !== 'undefined' && JSON.parse(document.getElementById('assets').textContent);
let names = null;  // make_your_own.mjs: which files are pictures, the roles their names suggest

// { bytes, said } for a converted picture, { said } for one it refused.
export function convertWith(module, bytes, role, { dither = false, seeThroughBorder = false } = {}) {
  const at = module._malloc(Math.max(1, bytes.length));
  module.HEAPU8.set(bytes, at);
  const status = module.ccall('fd_convert_picture', 'number', ['number', 'number', 'string', 'number', 'number'],
    [at, bytes.length, role, dither ? 1 : 0, seeThroughBorder ? 1 : 0]);
  module._free(at);
  const said = module.UTF8ToString(module._fd_said());
  if (status !== 0) return { said };
  const result = module._fd_result();
  return { said, bytes: module.HEAPU8.slice(result, result + module._fd_result_size()) };
}

// What was picked for a picture of that name ({ role, seeThrough }); the
// last one converted.
const picked = new Map();
let last = null;  // { file, role, seeThrough, name, bytes }

function pick(change) {
  picked.set(last.file.name, { role: last.role, seeThrough: last.seeThrough, ...change });
  window.firedemo.useFiles([last.file]);
}

// Under the files in use: the picture's role and whether its plain
// background is see-through (as --see-through auto), to change, and its
// file, to save.
function showPanel() {
  const { panel, button } = names.convertedPanel(last.name, last.bytes);
  const label = document.createElement('label');
  label.append(`${last.file.name} as `);
  const select = document.createElement('select');
  select.id = 'converted-role';
  for (const role of Object.keys(names.ROLE_FILES)) {
    select.append(new Option(`${ROLE_NAMES[role]} (${names.ROLE_FILES[role]})`, role, false, role === last.role));
  }
  select.addEventListener('change', () => pick({ role: select.value }));
  label.append(select);
  panel.append(label, ' ');
  if (last.role !== 'chrome') {  // the chrome has no see-through colour
    const see = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = 'converted-see-through';
    box.checked = last.seeThrough;
    box.addEventListener('change', () => pick({ seeThrough: box.checked }));
    see.append(box, ' background see-through');
    panel.append(see, ' ');
  }
  panel.append(button);
}

// The page's converter hook (page.js): the demo's file for a picture, with
// what the conversion said; null for what is not a picture.
export async function convertPicture(file) {
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  const { isPicture, roleOf, ROLE_FILES } = names;
  if (!isPicture(file.name, head)) return null;
  if (file.size > MOST_PICTURE_BYTES) {
    return { note: `${file.name} is larger than the ${MOST_PICTURE_BYTES >> 20} MB a picture may be; nothing was read.` };
  }
  let module;
  try {
    module = await names.loadConverter('firedemo-convert.js', 'createFiredemoConvert');
  } catch (e) {
    console.warn(`No picture converter: ${e.message}`);
    return null;  // the command is named instead
  }
  const choice = picked.get(file.name) || {};
  const role = choice.role || roleOf(file.name) || 'mural';
  const seeThrough = Boolean(choice.seeThrough) && role !== 'chrome';
  const made = convertWith(module, new Uint8Array(await file.arrayBuffer()), role, { seeThroughBorder: seeThrough });
  if (!made.bytes) {
    if (last && last.file === file) {  // what was picked is undone: the demo runs on with the last file made
      picked.set(file.name, { role: last.role, seeThrough: last.seeThrough });
      showPanel();
    }
    return { note: `${file.name}: ${made.said}` };
  }
  last = { file, role, seeThrough, name: ROLE_FILES[role], bytes: made.bytes };
  showPanel();
  return { name: last.name, bytes: made.bytes, note: `${file.name} is now ${ROLE_NAMES[role]}, ${last.name}: ${made.said}.` };
}

// On the page (a module runs after page.js has set up its hook), ahead of
// make_your_own.mjs, which tells the command for what is left (found
// through the page's list of files: the same module the page loads).
if (assets && window.firedemo) {
  names = await import(`./${assets['make_your_own.mjs']}`);
  window.firedemo.converters.unshift(convertPicture);
}
