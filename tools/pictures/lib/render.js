// Turns SVG documents into the file formats the app needs.
import { Resvg } from "@resvg/resvg-js";
import jpeg from "jpeg-js";
import { encodePng } from "./png.js";

const options = {
    font: { loadSystemFonts: false }, // every drawing is made of shapes; no text is rendered
    shapeRendering: 2,
    imageRendering: 0,
};

function render(svg, width) {
    const fitTo = width ? { mode: "width", value: width } : { mode: "original" };
    return new Resvg(svg, { ...options, fitTo }).render();
}

export function toPng(svg, width) {
    const image = toRgba(svg, width);
    return encodePng(image.width, image.height, image.pixels);
}

// Straight (not premultiplied) RGBA, the layout raw icon pixels use.
export function toRgba(svg, width) {
    const image = render(svg, width);
    const pixels = Buffer.from(image.pixels);
    for (let i = 0; i < pixels.length; i += 4) {
        const alpha = pixels[i + 3];
        if (alpha === 0 || alpha === 255)
            continue;
        for (let c = 0; c < 3; ++c)
            pixels[i + c] = Math.min(255, Math.round(pixels[i + c] * 255 / alpha));
    }
    return { width: image.width, height: image.height, pixels };
}

// `shade` may change the straight RGBA pixels before they are encoded; `width` scales
// the drawing (its own size when left out).
export function toJpeg(svg, quality, shade = pixels => pixels, width = undefined) {
    const image = toRgba(svg, width);
    return encodeJpeg({ ...image, pixels: shade(image.pixels) }, quality);
}

// Straight RGBA ({ width, height, pixels }) as a JPEG.
export function encodeJpeg(image, quality) {
    return jpeg.encode({ data: image.pixels, width: image.width, height: image.height }, quality).data;
}

// The bytes as a C initialiser list, sixteen to a line.
export function toInitialiserList(bytes) {
    const lines = [];
    for (let i = 0; i < bytes.length; i += 16) {
        const row = [...bytes.subarray(i, i + 16)].map(b => `0x${b.toString(16).padStart(2, "0")}`);
        lines.push(row.join(", ") + ",");
    }
    return lines.join("\n") + "\n";
}
