// Models dropped onto the page (or chosen) made into the demo's ball.mdl
// here, by firedemo-convert's own model code built for the page
// (firedemo-convert-model.wasm: the command's model code, assimp and
// meshoptimizer from Debian's sources), so a model gives the bytes the
// command gives. The files dropped with it (an OBJ's materials, a glTF's
// buffers) are beside it in the module's file system, as in its folder.

// As the command: larger files are refused unread.
const MOST_MODEL_BYTES = 32 << 20;
// What a model's own files may be: read with it, not used alone.
const COMPANION_EXTENSIONS = ['mtl', 'bin'];

// The page's files by the names it asks for (they are named by content).
const assets = typeof document !== 'undefined' && JSON.parse(document.getElementById('assets').textContent);
let names = null;  // make_your_own.mjs: which files are models

// A file name as one name in the model's folder (no folders, no dot names).
const plainName = (name) => name.replace(/[/\\]/g, '_').replace(/^\.+/, '_');

// Under the files in use: the model's ball.mdl, to save.
function showPanel(modelName, bytes) {
  const { panel, button } = names.convertedPanel('ball.mdl', bytes);
  panel.append(`${modelName} as the ball `, button);
}

// The page's converter hook (page.js): ball.mdl for a model, with what the
// conversion said; a note for a model's own files; null for the rest.
export async function convertModel(file, files = [file]) {
  if (COMPANION_EXTENSIONS.includes(names.extensionOf(file.name))) {
    const model = files.find((f) => names.isModel(f.name));
    return model ? { note: `${file.name} is read with ${model.name}.` } : null;
  }
  if (!names.isModel(file.name)) return null;
  let module;
  try {
    module = await names.loadConverter('firedemo-convert-model.js', 'createFiredemoConvertModel');
  } catch (e) {
    console.warn(`No model converter: ${e.message}`);
    return null;  // the command is named instead
  }
  const folder = '/model';
  try {
    module.FS.mkdir(folder);
  } catch {
    // there from an earlier model
  }
  const written = [];
  try {
    for (const f of files) {
      const companion = COMPANION_EXTENSIONS.includes(names.extensionOf(f.name));
      if (f.size > MOST_MODEL_BYTES || !(f === file || companion)) continue;
      const path = `${folder}/${plainName(f.name)}`;
      module.FS.writeFile(path, new Uint8Array(await f.arrayBuffer()));
      written.push(path);
    }
    if (file.size > MOST_MODEL_BYTES) {
      return { note: `${file.name} is larger than the ${MOST_MODEL_BYTES >> 20} MB a model may be; nothing was read.` };
    }
    const status = module.ccall('fd_convert_model', 'number', ['string'], [`${folder}/${plainName(file.name)}`]);
    const said = module.UTF8ToString(module._fd_model_said());
    if (status !== 0) return { note: `${file.name}: ${said}` };
    const bytes = new TextEncoder().encode(module.UTF8ToString(module._fd_model_result()));
    showPanel(file.name, bytes);
    return { name: 'ball.mdl', bytes, note: `${file.name} is now the ball, ball.mdl: ${said}.` };
  } finally {
    for (const path of written) module.FS.unlink(path);
  }
}

// On the page, ahead of make_your_own.mjs, which tells the command for
// what is left (found through the page's list of files).
if (assets && window.firedemo) {
  names = await import(`./${assets['make_your_own.mjs']}`);
  window.firedemo.converters.unshift(convertModel);
}
