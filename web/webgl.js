// The page's WebGL, set up once for every look that draws through it (web/crisp_look.js, web/crt_look.js): a canvas
// over the 2D one, its context, shader programs over one quad covering the canvas, and textures. The 2D canvas is
// the fallback: where WebGL does not start, is lost until the browser gives it back, or (for a look that asks) is a
// software rasteriser, the module paints there instead. ?gpu=0 never starts WebGL; ?gpu=1 takes any WebGL, a
// software rasteriser too.
(() => {
  'use strict';
  const params = new URLSearchParams(location.search);
  const VERTEX = 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }';
  let canvas = null, gl = null, quad = null, current = null;

  const webgl = window.firedemoWebGL = {
    gpu: params.get('gpu') || 'auto',  // '0', '1' or 'auto'
    renderer: '',  // WebGL's, once it started
    software: false,  // WebGL draws on the CPU (SwiftShader, llvmpipe)
    failed: false,  // did not start: the 2D canvas from then on
    lost: false,  // lost and not yet given back: the 2D canvas meanwhile
    // Counts the contexts the programs and textures were made in: a look makes its own again when this moves on
    // (the module asks it before each picture and sets the looks up again).
    made: 0,
    // The context, started on first use; null where there is none to draw with. A look that costs a software
    // rasteriser several cores asks with softwareToo false.
    context(softwareToo) {
      if (webgl.gpu === '0' || webgl.failed) return null;
      if (gl === null && !start()) return null;
      if (webgl.lost || gl.isContextLost()) return null;
      return softwareToo || !webgl.software || webgl.gpu === '1' ? gl : null;
    },
    // A program of the shared vertex shader and this fragment shader, with the quad as its attribute 0; null
    // (and a warning naming `what`) where it does not compile or link.
    program(what, fragment) {
      const compile = (type, text) => {
        const shader = gl.createShader(type);
        gl.shaderSource(shader, text);
        gl.compileShader(shader);
        if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return shader;
        console.warn(`firedemo: ${what}: ${gl.getShaderInfoLog(shader)}`);
        return null;
      };
      const vertex = compile(gl.VERTEX_SHADER, VERTEX);
      const shader = compile(gl.FRAGMENT_SHADER, fragment);
      if (!vertex || !shader) return null;
      const program = gl.createProgram();
      gl.attachShader(program, vertex);
      gl.attachShader(program, shader);
      gl.bindAttribLocation(program, 0, 'p');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
        console.warn(`firedemo: ${what}: ${gl.getProgramInfoLog(program)}`);
        return null;
      }
      return program;
    },
    // A texture of width x height texels in format (gl.RGBA, gl.LUMINANCE), sampled nearest, bound to unit.
    texture(unit, format, width, height) {
      const texture = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      for (const [name, value] of [['TEXTURE_MIN_FILTER', 'NEAREST'], ['TEXTURE_MAG_FILTER', 'NEAREST'],
                                   ['TEXTURE_WRAP_S', 'CLAMP_TO_EDGE'], ['TEXTURE_WRAP_T', 'CLAMP_TO_EDGE']]) {
        gl.texParameteri(gl.TEXTURE_2D, gl[name], gl[value]);
      }
      gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE, null);
      return texture;
    },
    // Uploads width x height texels in format into texture, on its unit.
    upload(unit, texture, format, width, height, pixels) {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, format, gl.UNSIGNED_BYTE, pixels);
    },
    // Makes program the one drawn and set with.
    use(program) {
      if (program !== current) gl.useProgram(program);
      current = program;
    },
    // Makes the canvas width x height device pixels; true when it was that size already.
    size(width, height) {
      const kept = canvas.width === width && canvas.height === height;
      if (!kept) {
        canvas.width = width;
        canvas.height = height;
      }
      gl.viewport(0, 0, width, height);
      return kept;
    },
    draw() { gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); },
    // Which canvas shows: the WebGL one or the 2D one.
    show(shown) { if (canvas) canvas.hidden = !shown; },
  };

  function start() {
    const screen = document.getElementById('canvas');
    canvas = document.createElement('canvas');
    canvas.className = 'webgl';
    canvas.hidden = true;
    canvas.setAttribute('aria-hidden', 'true');
    screen.after(canvas);
    const context = canvas.getContext('webgl', { alpha: false, antialias: false, depth: false,
                                                 premultipliedAlpha: false, preserveDrawingBuffer: true });
    if (!context) {
      stop();
      return false;
    }
    // A lost context (the GPU reset, the browser took it back) leaves the 2D canvas until the browser restores it,
    // which it does only where the loss's default is prevented; every program and texture is then made again.
    canvas.addEventListener('webglcontextlost', (event) => {
      event.preventDefault();
      console.warn('firedemo: WebGL was lost; the page draws on its 2D canvas until it comes back');
      webgl.lost = true;
    });
    canvas.addEventListener('webglcontextrestored', () => {
      prepare();
      webgl.lost = false;
    });
    const info = context.getExtension('WEBGL_debug_renderer_info');
    webgl.renderer = String(context.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : context.RENDERER));
    webgl.software = /swiftshader|llvmpipe|softpipe|software/i.test(webgl.renderer);
    gl = context;
    prepare();
    return true;
  }

  // What every look draws with, in a new or a restored context: the quad as attribute 0, rows of any width.
  function prepare() {
    current = null;
    webgl.made += 1;
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    quad = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, quad);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  }

  function stop() {
    webgl.failed = true;
    if (canvas) canvas.remove();
    canvas = gl = quad = current = null;
  }
})();
