// The page's look: crisp pixels or the crt look (?look=crisp|crt, the View menu, the L key), and the crt look
// drawn through the page's WebGL (web/webgl.js) with the shader and the uniforms the module gives
// (src/present/crt_look.glsl, CrtUniforms). Without WebGL, where WebGL is a software rasteriser (a machine or
// browser without a GPU: the shader would then cost several cores, the software form a fraction of one), or with
// ?gpu=0, the module draws the look's software form on the 2D canvas instead; ?gpu=1 takes any WebGL. The module
// asks firedemoLook.mode() before each picture it paints.
(() => {
  'use strict';
  const params = new URLSearchParams(location.search);
  const webgl = window.firedemoWebGL;
  let program = null, texture = null, failed = false, made = 0, locations = {};

  const look = window.firedemoLook = {
    look: params.get('look') === 'crt' ? 'crt' : 'crisp',
    drawnBy: '',  // 'webgl' or 'software' (the 2D canvas) once a picture is shown, for the page's tests
    // 0 crisp on the 2D canvas, 1 crt through WebGL, 2 crt in software on the 2D canvas, 3 crisp through WebGL.
    mode() {
      if (look.look !== 'crt') return window.firedemoCrisp && firedemoCrisp.usable() ? 3 : 0;
      return !failed && webgl.context(false) ? 1 : 2;
    },
    toggle() {
      look.look = look.look === 'crt' ? 'crisp' : 'crt';
      document.dispatchEvent(new Event('firedemo-look'));
    },
    // The shader from the module, once in each context; false where WebGL or the shader fails (and the software
    // form from then on, unless the context was lost meanwhile).
    setUp(source) {
      if (program && made === webgl.made) return true;
      const gl = webgl.context(false);
      program = gl && webgl.program("the crt look's shader", '#version 100\n' + source);
      if (!program) {
        failed = gl !== null && !gl.isContextLost();
        return false;
      }
      made = webgl.made;
      locations = {};
      webgl.use(program);
      texture = webgl.texture(0, gl.RGBA, 320, 200);
      gl.uniform1i(gl.getUniformLocation(program, 'u_source'), 0);
      return true;
    },
    uniform(name, value) {
      const gl = webgl.context(false);
      if (!gl) return;
      webgl.use(program);
      if (!(name in locations)) locations[name] = gl.getUniformLocation(program, name);
      gl.uniform1f(locations[name], value);
    },
    // The picture in its colours (320 x 200 RGBA) over the whole drawable, width x height device pixels.
    draw(rgba, width, height) {
      const gl = webgl.context(false);
      if (!gl) return;
      webgl.use(program);
      webgl.size(width, height);
      webgl.upload(0, texture, gl.RGBA, 320, 200, rgba);
      webgl.draw();
    },
    // Which canvas shows: the WebGL one for a look through WebGL, the 2D one otherwise.
    show(shown) {
      webgl.show(shown);
      look.drawnBy = shown ? 'webgl' : 'software';
    },
  };

})();
