// Decodes the PNG pictures Chromium's screenshots give (8 bits per channel, RGB or RGBA, not
// interlaced) into RGBA pixels, and compares two pictures pixel by pixel. Node's zlib does
// the inflating; nothing else is needed.
//
//   decodePng(buffer)                 -> { width, height, rgba }  (rgba: Buffer, 4 bytes a pixel)
//   pixelAt(picture, x, y)            -> [r, g, b, a]
//   countDifferingPixels(a, b, tolerance = 0, ignore = null)
//                                     -> pixels where some channel differs by more than
//                                        tolerance, leaving out those set in `ignore`
//   motionMask(pictures, tolerance = 0, radius = 0)
//                                     -> Uint8Array, 1 where any picture differs from the
//                                        first (and within `radius` pixels of such a pixel):
//                                        what moves by itself, to ignore in a comparison
import { inflateSync } from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

export function decodePng(buffer) {
  if (buffer.length < 8 || !buffer.subarray(0, 8).equals(SIGNATURE))
    throw new Error('not a PNG picture (bad signature)');
  let header = null;
  const idat = [];
  for (let at = 8; at + 8 <= buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (data.length !== length) throw new Error(`PNG chunk ${type} is cut short`);
    if (type === 'IHDR') {
      header = {
        width: data.readUInt32BE(0),
        height: data.readUInt32BE(4),
        bitDepth: data[8],
        colorType: data[9],
        interlace: data[12],
      };
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (!header) throw new Error('PNG picture without a header (IHDR)');
  const channelsByType = { 2: 3, 6: 4 };
  const channels = channelsByType[header.colorType];
  if (header.bitDepth !== 8 || !channels || header.interlace !== 0)
    throw new Error(`unsupported PNG: bit depth ${header.bitDepth}, colour type ` +
                    `${header.colorType}, interlace ${header.interlace}`);

  const { width, height } = header;
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error('PNG picture data is cut short');
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? rows[out + i - channels] : 0;
      const up = y > 0 ? rows[out - stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[out - stride + i - channels] : 0;
      let predicted;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) >> 1; break;
        case 4: predicted = paeth(left, up, upLeft); break;
        default: throw new Error(`bad PNG row filter ${filter} in row ${y}`);
      }
      rows[out + i] = (line[i] + predicted) & 0xff;
    }
  }
  if (channels === 4) return { width, height, rgba: rows };
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; ++p) {
    rows.copy(rgba, p * 4, p * 3, p * 3 + 3);
    rgba[p * 4 + 3] = 255;
  }
  return { width, height, rgba };
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

export function pixelAt(picture, x, y) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
    throw new Error(`pixel (${x}, ${y}) lies outside the ${picture.width}x${picture.height} picture`);
  const at = (y * picture.width + x) * 4;
  return [...picture.rgba.subarray(at, at + 4)];
}

function differs(a, b, p, tolerance) {
  for (let c = 0; c < 4; ++c)
    if (Math.abs(a.rgba[p * 4 + c] - b.rgba[p * 4 + c]) > tolerance) return true;
  return false;
}

function checkSameSize(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`pictures differ in size: ${a.width}x${a.height} and ${b.width}x${b.height}`);
}

export function countDifferingPixels(a, b, tolerance = 0, ignore = null) {
  checkSameSize(a, b);
  let differing = 0;
  for (let p = 0; p < a.width * a.height; ++p)
    if (!(ignore && ignore[p]) && differs(a, b, p, tolerance)) ++differing;
  return differing;
}

export function motionMask(pictures, tolerance = 0, radius = 0) {
  const [first, ...others] = pictures;
  const { width, height } = first;
  const moved = new Uint8Array(width * height);
  for (const picture of others) {
    checkSameSize(first, picture);
    for (let p = 0; p < width * height; ++p)
      if (differs(first, picture, p, tolerance)) moved[p] = 1;
  }
  if (radius === 0) return moved;
  const mask = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if (!moved[y * width + x]) continue;
      for (let yy = Math.max(0, y - radius); yy <= Math.min(height - 1, y + radius); ++yy)
        mask.fill(1, yy * width + Math.max(0, x - radius), yy * width + Math.min(width, x + radius + 1));
    }
  }
  return mask;
}
