// The crt look as a fragment shader, drawn over the whole drawable (black around the box). Its uniforms come
// from CrtUniforms (crt_look.h); crt_look.cpp's software form does the same arithmetic in the same order.
// Quotients of whole numbers are floored half a unit away from where they could be whole, so that a GPU's
// approximate division picks the same row and column as the software form's integers.
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_source;   // the 320x200 picture in its colours, nearest, top row first
uniform sampler2D u_earlier;  // the picture before it, mixed in by u_earlierShare (0, the default: not at all)
uniform float u_earlierShare;
uniform float u_height;      // the drawable's height in device pixels
uniform float u_boxX, u_boxY, u_boxWidth, u_boxHeight;
uniform float u_unit, u_rowPitch, u_mask;
uniform float u_spreadSigma, u_glowSigma, u_glowStrength;
uniform float u_gapDim, u_gapBright, u_secondDim, u_secondBright;
uniform float u_maskDim, u_maskBright;

vec3 Pixel(float k, float r) {
  if (k < 0.0 || k > 319.0 || r < 0.0 || r > 199.0) return vec3(0.0);
  vec2 at = vec2((k + 0.5) / 320.0, (r + 0.5) / 200.0);
  vec3 c = texture2D(u_source, at).rgb;
  if (u_earlierShare > 0.0) c = mix(c, texture2D(u_earlier, at).rgb, u_earlierShare);
  return c;
}

float Weight(float d, float sigma) {
  float e = d / sigma;
  return exp(-0.5 * e * e);
}

void main() {
  float x = floor(gl_FragCoord.x - u_boxX);
  float y = floor(u_height - gl_FragCoord.y - u_boxY);
  if (x < 0.0 || y < 0.0 || x >= u_boxWidth || y >= u_boxHeight) {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  float u = (x + 0.5) * 320.0 / u_boxWidth;
  float v = (y + 0.5) * 200.0 / u_boxHeight;
  float k0 = floor(((2.0 * x + 1.0) * 320.0 - u_boxWidth + 0.5) / (2.0 * u_boxWidth)) - 1.0;
  float r0 = floor(((2.0 * y + 1.0) * 200.0 - u_boxHeight + 0.5) / (2.0 * u_boxHeight)) - 1.0;
  float row = floor(((2.0 * y + 1.0) * 200.0 + 0.5) / (2.0 * u_boxHeight));
  float sigmaDown = u_glowSigma * (u_boxWidth * 200.0) / (u_boxHeight * 320.0);

  float spreadW[4], acrossW[4], downW[4];
  float spreadSum = 0.0, acrossSum = 0.0, downSum = 0.0;
  for (int t = 0; t < 4; ++t) {
    spreadW[t] = Weight(k0 + 0.5 - u + float(t), u_spreadSigma);
    acrossW[t] = Weight(k0 + 0.5 - u + float(t), u_glowSigma);
    downW[t] = Weight(r0 + 0.5 - v + float(t), sigmaDown);
    spreadSum += spreadW[t];
    acrossSum += acrossW[t];
    downSum += downW[t];
  }

  vec3 spread = vec3(0.0);
  for (int t = 0; t < 4; ++t) spread += (spreadW[t] / spreadSum) * Pixel(k0 + float(t), row);
  vec3 glow = vec3(0.0);
  for (int d = 0; d < 4; ++d) {
    vec3 across = vec3(0.0);
    for (int t = 0; t < 4; ++t) {
      vec3 c = Pixel(k0 + float(t), r0 + float(d));
      across += (acrossW[t] / acrossSum) * (c * c);
    }
    glow += (downW[d] / downSum) * across;
  }

  // The demo row's rows of the user's: the first line takes the first half (the odd one over), the second the
  // rest; a line of two rows or more ends in a gap, a line of one row is the second line, dimmer.
  float dim = 1.0, bright = 1.0;
  if (u_rowPitch > 0.0) {
    float i = y - u_rowPitch * floor((y + 0.5) / u_rowPitch);
    float j = floor((i + 0.5) / u_unit);
    float rows = floor((u_rowPitch + 0.5) / u_unit);
    float first = floor((rows + 1.0) / 2.0);
    if (rows == 2.0 && j == 1.0) {
      dim = u_secondDim;
      bright = u_secondBright;
    } else if ((j == first - 1.0 && first >= 2.0) || (j == rows - 1.0 && rows - first >= 2.0)) {
      dim = u_gapDim;
      bright = u_gapBright;
    }
  }
  vec3 line = spread * (dim + (bright - dim) * spread);

  vec3 mask = vec3(1.0);
  if (u_mask > 0.0) {
    float q = floor((x + 0.5) / u_unit);
    float stripe = q - 3.0 * floor((q + 0.5) / 3.0);
    mask = vec3(u_maskDim);
    if (stripe == 0.0) mask.r = u_maskBright;
    if (stripe == 1.0) mask.g = u_maskBright;
    if (stripe == 2.0) mask.b = u_maskBright;
  }
  gl_FragColor = vec4(clamp((line + u_glowStrength * glow) * mask, 0.0, 1.0), 1.0);
}
