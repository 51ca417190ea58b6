// The crisp look as a fragment shader, drawn over the whole drawable (black around the box): window_scaler.cpp's
// integer arithmetic in the same order (each box pixel's column and row taps, the two source columns blended in
// 1/256, then the two rows), so it gives the software scaler's pixels. GLSL ES 1.00, also GLSL 1.20; the host
// puts the #version line before it. Every value is a whole number below 2^24, exact in a float; quotients are
// floored half a unit away from where they could be whole, so a GPU's approximate division gives the integers.
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_source;   // the 320x200 picture in its colours, nearest, top row first
uniform sampler2D u_earlier;  // the picture before it, mixed in by u_earlierShare (0: not at all)
uniform float u_earlierShare;
uniform float u_height;  // the drawable's height in device pixels
uniform float u_boxX, u_boxY, u_boxWidth, u_boxHeight;

// A source pixel's channels, 0 to 255.
vec3 Pixel(float k, float r) {
  vec2 at = vec2((k + 0.5) / 320.0, (r + 0.5) / 200.0);
  vec3 c = texture2D(u_source, at).rgb;
  if (u_earlierShare > 0.0) c = mix(c, texture2D(u_earlier, at).rgb, u_earlierShare);
  return floor(c * 255.0 + 0.5);
}

// Box pixel j of n showing s source pixels: the first source pixel it covers and that pixel's weight in 1/256.
vec2 Tap(float j, float s, float n) {
  float begin = j * s;
  float first = floor((begin + 0.5) / n);
  float covered = min((first + 1.0) * n, begin + s) - begin;
  float weight = floor((covered * 256.0 + floor(s / 2.0) + 0.5) / s);
  if (first + 1.0 >= s) weight = 256.0;
  return vec2(first, weight);
}

// w/256 of p and the rest of q, truncated.
vec3 Blend(vec3 p, vec3 q, float w) { return floor((p * w + q * (256.0 - w)) / 256.0); }

void main() {
  float x = floor(gl_FragCoord.x - u_boxX);
  float y = floor(u_height - gl_FragCoord.y - u_boxY);
  if (x < 0.0 || y < 0.0 || x >= u_boxWidth || y >= u_boxHeight) {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  vec2 column = Tap(x, 320.0, u_boxWidth);
  vec2 row = Tap(y, 200.0, u_boxHeight);
  vec3 c = Blend(Pixel(column.x, row.x), Pixel(column.x + 1.0, row.x), column.y);
  if (row.y < 256.0) {
    vec3 lower = Blend(Pixel(column.x, row.x + 1.0), Pixel(column.x + 1.0, row.x + 1.0), column.y);
    c = Blend(c, lower, row.y);
  }
  // A quarter over the channel's value: the framebuffer's conversion gives it whether it rounds or truncates.
  gl_FragColor = vec4((c + 0.25) / 255.0, 1.0);
}
