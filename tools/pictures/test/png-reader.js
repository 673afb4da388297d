// Reads back the 8-bit RGBA, non-interlaced PNG files that the generator writes.
import { inflateSync } from "node:zlib";

export function readPng(bytes) {
    if (bytes.readUInt32BE(0) !== 0x89504e47)
        throw new Error("not a PNG file");
    let offset = 8, header = null;
    const data = [];
    while (offset < bytes.length) {
        const length = bytes.readUInt32BE(offset);
        const type = bytes.toString("ascii", offset + 4, offset + 8);
        const body = bytes.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR")
            header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colorType: body[9], interlace: body[12] };
        else if (type === "IDAT")
            data.push(body);
        offset += 12 + length;
    }
    if (header.depth !== 8 || header.colorType !== 6 || header.interlace !== 0)
        return { ...header, pixels: null };
    const raw = inflateSync(Buffer.concat(data));
    const stride = header.width * 4;
    const pixels = Buffer.alloc(stride * header.height);
    for (let y = 0; y < header.height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const left = i >= 4 ? pixels[y * stride + i - 4] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
            const upperLeft = y > 0 && i >= 4 ? pixels[(y - 1) * stride + i - 4] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up;
            else if (filter === 3) predicted = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upperLeft;
                const a = Math.abs(p - left), b = Math.abs(p - up), c = Math.abs(p - upperLeft);
                predicted = a <= b && a <= c ? left : b <= c ? up : upperLeft;
            }
            pixels[y * stride + i] = (line[i] + predicted) & 0xff;
        }
    }
    return { ...header, pixels };
}

export function alphaAt(image, x, y) {
    return image.pixels[(y * image.width + x) * 4 + 3];
}
