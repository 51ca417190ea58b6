// The page's look: crisp pixels or the crt look (?look=crisp|crt, the Look button, the L key), and the crt look
// drawn through WebGL on a canvas over the 2D one, with the shader and the uniforms the module gives
// (src/present/crt_look.glsl, CrtUniforms). Without WebGL, where WebGL is a software rasteriser (a machine or
// browser without a GPU: the shader would then cost several cores, the software form a fraction of one), or with
// ?gpu=0, the module draws the look's software form on the 2D canvas instead; ?gpu=1 takes any WebGL. The module
// asks firedemoLook.mode() before each picture it paints.
(() => {
  'use strict';
  const params = new URLSearchParams(location.search);
  const VERTEX = 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }';
  let canvas = null, gl = null, program = null, texture = null, failed = false;
  const locations = {};

  const look = window.firedemoLook = {
    look: params.get('look') === 'crt' ? 'crt' : 'crisp',
    gpu: params.get('gpu') || 'auto',  // '0', '1' or 'auto'
    renderer: '',  // WebGL's, once it was asked for
    drawnBy: '',  // 'webgl' or 'software' once a crt picture is shown, for the page's tests
    // 0 crisp, 1 crt through WebGL, 2 crt in software.
    mode() {
      if (look.look !== 'crt') return 0;
      return look.gpu !== '0' && !failed ? 1 : 2;
    },
    toggle() {
      look.look = look.look === 'crt' ? 'crisp' : 'crt';
      update();
    },
    // The shader from the module, once; false (and the software form from then on) where WebGL or the shader fails.
    setUp(source) {
      if (gl) return true;
      const screen = document.getElementById('canvas');
      canvas = document.createElement('canvas');
      canvas.className = 'crt';
      canvas.hidden = true;
      canvas.setAttribute('aria-hidden', 'true');
      screen.after(canvas);
      const context = canvas.getContext('webgl', { alpha: false, antialias: false, depth: false,
                                                   premultipliedAlpha: false, preserveDrawingBuffer: true });
      const made = context && usable(context) && build(context, source);
      if (!made) {
        failed = true;
        canvas.remove();
        canvas = null;
        return false;
      }
      gl = context;
      return true;
    },
    uniform(name, value) {
      gl.useProgram(program);
      if (!(name in locations)) locations[name] = gl.getUniformLocation(program, name);
      gl.uniform1f(locations[name], value);
    },
    // The picture in its colours (320 x 200 RGBA) over the whole drawable, width x height device pixels.
    draw(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      gl.viewport(0, 0, width, height);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 320, 200, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      look.drawnBy = 'webgl';
    },
    // Which canvas shows: the WebGL one for the crt look through WebGL, the 2D one otherwise.
    show(webgl) {
      if (canvas) canvas.hidden = !webgl;
      if (look.look === 'crt') look.drawnBy = webgl ? 'webgl' : 'software';
    },
  };

  // Any WebGL with ?gpu=1; otherwise one that a GPU draws.
  function usable(context) {
    const info = context.getExtension('WEBGL_debug_renderer_info');
    look.renderer = String(context.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : context.RENDERER));
    return look.gpu === '1' || !/swiftshader|llvmpipe|softpipe|software/i.test(look.renderer);
  }

  function build(context, source) {
    const compile = (type, text) => {
      const shader = context.createShader(type);
      context.shaderSource(shader, text);
      context.compileShader(shader);
      if (!context.getShaderParameter(shader, context.COMPILE_STATUS)) {
        console.warn('firedemo: the crt look\'s shader: ' + context.getShaderInfoLog(shader));
        return null;
      }
      return shader;
    };
    const vertex = compile(context.VERTEX_SHADER, VERTEX);
    const fragment = compile(context.FRAGMENT_SHADER, '#version 100\n' + source);
    if (!vertex || !fragment) return false;
    program = context.createProgram();
    context.attachShader(program, vertex);
    context.attachShader(program, fragment);
    context.bindAttribLocation(program, 0, 'p');
    context.linkProgram(program);
    if (!context.getProgramParameter(program, context.LINK_STATUS)) return false;
    context.useProgram(program);
    context.bindBuffer(context.ARRAY_BUFFER, context.createBuffer());
    context.bufferData(context.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), context.STATIC_DRAW);
    context.enableVertexAttribArray(0);
    context.vertexAttribPointer(0, 2, context.FLOAT, false, 0, 0);
    texture = context.createTexture();
    context.bindTexture(context.TEXTURE_2D, texture);
    for (const [name, value] of [['TEXTURE_MIN_FILTER', 'NEAREST'], ['TEXTURE_MAG_FILTER', 'NEAREST'],
                                 ['TEXTURE_WRAP_S', 'CLAMP_TO_EDGE'], ['TEXTURE_WRAP_T', 'CLAMP_TO_EDGE']]) {
      context.texParameteri(context.TEXTURE_2D, context[name], context[value]);
    }
    context.texImage2D(context.TEXTURE_2D, 0, context.RGBA, 320, 200, 0, context.RGBA, context.UNSIGNED_BYTE, null);
    context.uniform1i(context.getUniformLocation(program, 'u_source'), 0);
    return true;
  }

  // The Look button beside the page's other tools.
  const button = document.createElement('button');
  button.type = 'button';
  button.title = 'L';
  button.addEventListener('mousedown', (e) => e.preventDefault());
  button.addEventListener('click', () => look.toggle());
  function update() {
    button.textContent = look.look === 'crt' ? 'Look: CRT' : 'Look: crisp';
    button.setAttribute('aria-pressed', String(look.look === 'crt'));
    button.setAttribute('aria-label', 'CRT look');
  }
  update();
  const tools = document.querySelector('.tools');
  if (tools) tools.insertBefore(button, tools.querySelector('[data-action="screenshot"]'));
})();
