// The crisp look through the page's WebGL (web/webgl.js), with the module's crisp shader
// (src/present/window_scaler.glsl, the software scaler's arithmetic, so both give the same pixels): the picture's
// palette indices and its colours as textures, the colours looked up and the picture scaled into the box on the
// GPU; blend mixes the picture before in. The module asks firedemoLook.mode(), which asks usable() here.
(() => {
  'use strict';
  const webgl = window.firedemoWebGL;
  // Whether a software rasteriser draws this look too (without ?gpu=1): it does not, as the shader there costs more
  // than a core of the GPU process where the 2D canvas costs a tenth of one (bench/RESULTS.md).
  const ON_SOFTWARE = false;
  let program = null, pictures = null, palette = null, failed = false, made = 0;
  const at = {};

  const crisp = window.firedemoCrisp = {
    drawn: 0,  // pictures drawn, and how many of them mixed two (blend), for the page's tests
    mixed: 0,
    // True while the crisp look may draw through WebGL.
    usable() { return !failed && webgl.context(ON_SOFTWARE) !== null; },
    // The shader from the module, once in each context; false where it fails (and the 2D canvas from then on,
    // unless the context was lost meanwhile).
    setUp(source) {
      if (program && made === webgl.made) return true;
      const gl = webgl.context(ON_SOFTWARE);
      program = gl && webgl.program("the crisp look's shader", `#version 100\n#define PALETTE\n${source}`);
      if (!program) {
        failed = gl !== null && !gl.isContextLost();
        return false;
      }
      made = webgl.made;
      webgl.use(program);
      pictures = [webgl.texture(1, gl.LUMINANCE, 320, 200), webgl.texture(2, gl.LUMINANCE, 320, 200)];
      palette = webgl.texture(3, gl.RGBA, 256, 2);
      for (const name of ['u_earlierShare', 'u_height', 'u_boxX', 'u_boxY', 'u_boxWidth', 'u_boxHeight']) {
        at[name] = gl.getUniformLocation(program, name);
      }
      [['u_source', 1], ['u_earlier', 2], ['u_palette', 3]]
        .forEach(([name, unit]) => gl.uniform1i(gl.getUniformLocation(program, name), unit));
      return true;
    },
    // One picture on the canvas of width x height device pixels, in the box at (x, y) of boxWidth x boxHeight.
    // picture and earlier: 320 x 200 palette indices; colours: 256 x 2 RGBA, the picture's then the earlier one's.
    // Each is null where the textures hold it already; earlier is given only for a mix (earlierShare above 0).
    draw(picture, earlier, colours, earlierShare, width, height, x, y, boxWidth, boxHeight) {
      const gl = webgl.context(ON_SOFTWARE);
      if (!gl) return;
      webgl.use(program);
      webgl.size(width, height);
      if (picture) webgl.upload(1, pictures[0], gl.LUMINANCE, 320, 200, picture);
      if (earlier) webgl.upload(2, pictures[1], gl.LUMINANCE, 320, 200, earlier);
      if (colours) webgl.upload(3, palette, gl.RGBA, 256, 2, colours);
      for (const [name, value] of [['u_earlierShare', earlierShare], ['u_height', height], ['u_boxX', x], ['u_boxY', y],
                                   ['u_boxWidth', boxWidth], ['u_boxHeight', boxHeight]]) {
        gl.uniform1f(at[name], value);
      }
      webgl.draw();
      crisp.drawn += 1;
      if (earlierShare > 0) crisp.mixed += 1;
    },
  };
})();
