// An 8-bit indexed PNG of a picture: the page's screenshots and the build's
// icons. deflate(bytes) gives the zlib stream of its bytes (the browser's
// CompressionStream, Node's zlib), as a Uint8Array or a promise of one.

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const out = new Uint8Array(12 + body.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, body.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(body, 8);
  view.setUint32(8 + body.length, crc32(out.subarray(4, 8 + body.length)));
  return out;
}

// pixels: width * height palette indices, row by row from the top;
// palette: 256 * 3 bytes of 8-bit red, green, blue.
export async function encodeIndexedPng(width, height, pixels, palette, deflate) {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 3, 0, 0, 0], 8);  // depth 8, palette colour, deflate, filter 0, no interlace
  const rows = new Uint8Array((width + 1) * height);  // each row after its filter byte 0
  for (let y = 0; y < height; ++y) rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  const parts = [
    new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('PLTE', palette.subarray(0, 768)),
    chunk('IDAT', new Uint8Array(await deflate(rows))),
    chunk('IEND', new Uint8Array(0)),
  ];
  const png = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let offset = 0;
  for (const part of parts) {
    png.set(part, offset);
    offset += part.length;
  }
  return png;
}

// The 8-bit colour of a 6-bit DAC component, round(v * 255 / 63), as every
// host shows it.
export function dacTo8Bit(v) {
  return Math.floor((v * 255 + 31) / 63);
}

export function paletteOfDac(dac) {
  return Uint8Array.from(dac.subarray(0, 768), dacTo8Bit);
}
