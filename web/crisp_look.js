// The crisp look through the page's WebGL (web/webgl.js): the picture's palette indices and its colours as
// textures, the colours looked up and the picture scaled into the box in the shader, with the taps and the rounding
// of the module's software scaler (src/present/window_scaler.cpp), so both give the same pixels; blend mixes the
// picture before in. The module asks usable() whether to draw here or on the 2D canvas.
(() => {
  'use strict';
  const webgl = window.firedemoWebGL;
  // highp only: the taps count in device pixels times 320, which mediump cannot hold; without it the 2D canvas.
  const FRAGMENT = `
precision highp float;
uniform sampler2D u_indices;   // the picture: 320 x 200 palette indices
uniform sampler2D u_earlier;   // the picture before it, for blend
uniform sampler2D u_palette;   // 256 x 2 colours: the picture's in row 0, the earlier one's in row 1
uniform vec4 u_box;            // x, y from the top, width, height, in device pixels
uniform float u_height;        // the canvas's, in device pixels
uniform float u_earlierShare;  // of the earlier picture in the mix; 0 shows the picture alone

// floor(a / b) for whole a >= 0 and b > 0, whatever way the division rounds.
float quotient(float a, float b) {
  float q = floor((a + 0.5) / b);
  if (q * b > a) q -= 1.0;
  else if ((q + 1.0) * b <= a) q += 1.0;
  return q;
}

// Output pixel j of n covers [j, j + 1) * s / n of the s source pixels: the first it covers, and that one's share
// in 1/256 (the rest is the next one's).
vec2 tap(float j, float s, float n) {
  float begin = j * s;
  float first = quotient(begin, n);
  float covered = min((first + 1.0) * n, begin + s) - begin;
  return vec2(first, first + 1.0 >= s ? 256.0 : quotient(covered * 256.0 + floor(s / 2.0), s));
}

vec3 colour(sampler2D indices, float row, float x, float y) {
  float index = texture2D(indices, vec2((x + 0.5) / 320.0, (y + 0.5) / 200.0)).r * 255.0;
  return floor(texture2D(u_palette, vec2((index + 0.5) / 256.0, (row + 0.5) / 2.0)).rgb * 255.0 + 0.5);
}

// w/256 of p, the rest of q, rounded down channel by channel.
vec3 blend(vec3 p, vec3 q, float w) { return floor((p * w + q * (256.0 - w)) / 256.0); }

vec3 scaledRow(sampler2D indices, float row, vec2 across, float y) {
  vec3 p = colour(indices, row, across.x, y);
  return across.y < 256.0 ? blend(p, colour(indices, row, across.x + 1.0, y), across.y) : p;
}

vec3 scaled(sampler2D indices, float row, vec2 across, vec2 down) {
  vec3 upper = scaledRow(indices, row, across, down.x);
  return down.y < 256.0 ? blend(upper, scaledRow(indices, row, across, down.x + 1.0), down.y) : upper;
}

void main() {
  vec2 at = vec2(floor(gl_FragCoord.x), u_height - 1.0 - floor(gl_FragCoord.y)) - u_box.xy;
  if (at.x < 0.0 || at.y < 0.0 || at.x >= u_box.z || at.y >= u_box.w) {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  vec2 across = tap(at.x, 320.0, u_box.z);
  vec2 down = tap(at.y, 200.0, u_box.w);
  vec3 shown = scaled(u_indices, 0.0, across, down);
  if (u_earlierShare > 0.0) shown = mix(shown, scaled(u_earlier, 1.0, across, down), u_earlierShare);
  gl_FragColor = vec4(shown / 255.0, 1.0);
}
`;
  // Whether a software rasteriser draws this look too (web/webgl.js): it does, as it costs less CPU there than
  // scaling on the 2D canvas (bench/RESULTS.md).
  const ON_SOFTWARE = true;
  let program = null, indices = null, earlier = null, palette = null, failed = false;
  const at = {};

  const crisp = window.firedemoCrisp = {
    // True when the crisp look draws through WebGL (set up on first use).
    usable() {
      const gl = !failed && webgl.context(ON_SOFTWARE);
      if (!gl) return false;
      if (program) return true;
      program = webgl.program("the crisp look's shader", FRAGMENT);
      if (!program) {
        failed = true;
        return false;
      }
      webgl.use(program);
      indices = webgl.texture(1, gl.LUMINANCE, 320, 200);
      earlier = webgl.texture(2, gl.LUMINANCE, 320, 200);
      palette = webgl.texture(3, gl.RGBA, 256, 2);
      for (const name of ['u_box', 'u_height', 'u_earlierShare']) at[name] = gl.getUniformLocation(program, name);
      [['u_indices', 1], ['u_earlier', 2], ['u_palette', 3]]
        .forEach(([name, unit]) => gl.uniform1i(gl.getUniformLocation(program, name), unit));
      return true;
    },
    // One picture on the canvas of width x height device pixels, in the box at (x, y) of boxWidth x boxHeight.
    // pictures: the picture's 320 x 200 indices, then the earlier one's; colours: 256 x 2 RGBA, as the texture
    // holds them. Only what changed is given: pictures and colours are null when the textures hold them, and the
    // earlier picture is given only when earlierShare is above 0.
    draw(picture, earlierPicture, colours, earlierShare, width, height, x, y, boxWidth, boxHeight) {
      const gl = webgl.context(ON_SOFTWARE);
      if (!gl) return;
      webgl.use(program);
      webgl.size(width, height);
      if (picture) webgl.upload(1, indices, gl.LUMINANCE, 320, 200, picture);
      if (earlierPicture) webgl.upload(2, earlier, gl.LUMINANCE, 320, 200, earlierPicture);
      if (colours) webgl.upload(3, palette, gl.RGBA, 256, 2, colours);
      gl.uniform4f(at.u_box, x, y, boxWidth, boxHeight);
      gl.uniform1f(at.u_height, height);
      gl.uniform1f(at.u_earlierShare, earlierShare);
      webgl.draw();
      crisp.drawn += 1;
      if (earlierShare > 0) crisp.mixed += 1;
    },
    drawn: 0,  // pictures drawn, and how many of them mixed two (blend), for the page's tests
    mixed: 0,
  };
})();
