// A PNG writer for 8-bit RGBA pixels. It picks the filter of each row by the
// usual smallest-sum heuristic and deflates at the highest level, which makes
// the pictures markedly smaller than the renderer's own quick encoding.
import { deflateSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes, crc = 0) {
    let c = ~crc >>> 0;
    for (const byte of bytes)
        c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
}

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function chunk(type, data) {
    const header = Buffer.alloc(8);
    header.writeUInt32BE(data.length, 0);
    header.write(type, 4, "ascii");
    const trailer = Buffer.alloc(4);
    trailer.writeUInt32BE(crc32(data, crc32(header.subarray(4))), 0);
    return Buffer.concat([header, data, trailer]);
}

function paeth(left, up, upperLeft) {
    const estimate = left + up - upperLeft;
    const toLeft = Math.abs(estimate - left), toUp = Math.abs(estimate - up), toUpperLeft = Math.abs(estimate - upperLeft);
    if (toLeft <= toUp && toLeft <= toUpperLeft)
        return left;
    return toUp <= toUpperLeft ? up : upperLeft;
}

export function encodePng(width, height, rgba) {
    const stride = width * 4;
    const filtered = Buffer.alloc((stride + 1) * height);
    const candidate = Buffer.alloc(stride);
    const best = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const row = rgba.subarray(y * stride, (y + 1) * stride);
        const above = y > 0 ? rgba.subarray((y - 1) * stride, y * stride) : null;
        let bestFilter = 0, bestScore = Infinity;
        for (let filter = 0; filter < 5; ++filter) {
            let score = 0;
            for (let i = 0; i < stride; ++i) {
                const left = i >= 4 ? row[i - 4] : 0;
                const up = above ? above[i] : 0;
                const upperLeft = above && i >= 4 ? above[i - 4] : 0;
                let predicted = 0;
                if (filter === 1) predicted = left;
                else if (filter === 2) predicted = up;
                else if (filter === 3) predicted = (left + up) >> 1;
                else if (filter === 4) predicted = paeth(left, up, upperLeft);
                const value = (row[i] - predicted) & 0xff;
                candidate[i] = value;
                score += value < 128 ? value : 256 - value;
            }
            if (score < bestScore) {
                bestScore = score;
                bestFilter = filter;
                candidate.copy(best);
            }
        }
        filtered[y * (stride + 1)] = bestFilter;
        best.copy(filtered, y * (stride + 1) + 1);
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    return Buffer.concat([
        signature,
        chunk("IHDR", header),
        chunk("IDAT", deflateSync(filtered, { level: 9, memLevel: 9 })),
        chunk("IEND", Buffer.alloc(0)),
    ]);
}
