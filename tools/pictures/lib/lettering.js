// A tiny single-stroke alphabet for the model names printed on the units, so
// that no font is needed when the pictures are rendered. Glyphs sit on a
// cap height of 10 units (baseline at y = 10, x-height at y = 3.5, descenders
// down to y = 13.5) and are drawn as round-capped strokes.
import { element, num } from "./svg.js";

const glyphs = {
    "D": [6, "M0 0H2.6Q6 0 6 4V6Q6 10 2.6 10H0Z"],
    "S": [6, "M5.8 1.6Q5 0 3 0Q0.2 0 0.2 2.6Q0.2 4.7 3 5Q5.9 5.3 5.9 7.5Q5.9 10 3 10Q0.9 10 0 8.3"],
    "V": [6.4, "M0 0L3.2 10L6.4 0"],
    "A": [6.4, "M0 10L3.2 0L6.4 10M1.2 6.6H5.2"],
    "I": [1, "M0.5 0V10"],
    "0": [6, "M3 0Q6 0 6 5Q6 10 3 10Q0 10 0 5Q0 0 3 0Z"],
    "1": [4, "M0.6 2.2L3 0V10"],
    "2": [6, "M0.2 2.3Q0.8 0 3 0Q5.9 0 5.9 2.8Q5.9 4.4 4.3 5.8L0 10H6"],
    "3": [6, "M0.3 0H5.8L2.6 4.1Q6 4.1 6 7.1Q6 10 3 10Q1 10 0 8.4"],
    "4": [6.4, "M4.6 10V0L0 7.1H6.4"],
    "5": [6, "M5.7 0H0.7L0.2 4.6Q1.2 3.9 2.9 3.9Q6 3.9 6 6.9Q6 10 3 10Q1 10 0 8.4"],
    "6": [6, "M5.4 0.8Q4.6 0 3.2 0Q0 0 0 5.4V6.9Q0 10 3 10Q6 10 6 7Q6 4.1 3.1 4.1Q1 4.1 0 5.8"],
    "7": [6, "M0 0H6L2.2 10"],
    "8": [6, "M3 4.6Q0.5 4.6 0.5 2.3Q0.5 0 3 0Q5.5 0 5.5 2.3Q5.5 4.6 3 4.6Q0 4.6 0 7.3Q0 10 3 10Q6 10 6 7.3Q6 4.6 3 4.6Z"],
    "9": [6, "M0.6 9.2Q1.4 10 2.8 10Q6 10 6 4.6V3.1Q6 0 3 0Q0 0 0 3Q0 5.9 2.9 5.9Q5 5.9 6 4.2"],
    "+": [5.6, "M0 6H5.6M2.8 3.2V8.8"],
    "a": [5, "M5 3.5V10M5 6.75Q5 3.5 2.5 3.5Q0 3.5 0 6.75Q0 10 2.5 10Q5 10 5 6.75"],
    "i": [1, "M0.5 3.5V10M0.5 1.1V1.2"],
    "j": [2.6, "M2.1 3.5V11.6Q2.1 13.5 0 13.5M2.1 1.1V1.2"],
    "l": [2.4, "M0.5 0V8.4Q0.5 10 2.4 10"],
    "m": [8, "M0 10V3.5M0 5.6Q0.6 3.5 2.1 3.5Q4 3.5 4 5.6V10M4 5.6Q4.6 3.5 6.1 3.5Q8 3.5 8 5.6V10"],
    "p": [5.4, "M0 13.5V3.5M0 5.7Q0.9 3.5 2.8 3.5Q5.4 3.5 5.4 6.75Q5.4 10 2.8 10Q0.9 10 0 7.9"],
    "s": [5, "M4.9 4.6Q4.2 3.5 2.6 3.5Q0.2 3.5 0.2 5.2Q0.2 6.6 2.5 6.8Q5 7 5 8.5Q5 10 2.5 10Q0.8 10 0 8.9"],
    "x": [5, "M0 3.5L5 10M5 3.5L0 10"],
    "y": [5.4, "M0 3.5L2.7 10M5.4 3.5L2.1 13.5"],
    " ": [3, ""],
};

const spacing = 1.7;
const strokeUnits = 1.35;

// The printed form of a model name: "plus" becomes "+".
export function printedName(model) {
    return model.replace(/plus$/, "+");
}

export function textWidth(text, capHeight) {
    let width = 0;
    for (const character of text) {
        if (!(character in glyphs))
            throw new Error(`no glyph for "${character}" in "${text}"`);
        width += glyphs[character][0] + spacing;
    }
    return (width - spacing + strokeUnits) * capHeight / 10;
}

// anchor: "start", "middle" or "end" of the text at x; y is the baseline.
export function lettering(text, { x, y, capHeight, color, anchor = "start", opacity, weight = 1 }) {
    const scale = capHeight / 10;
    const width = textWidth(text, capHeight);
    const left = anchor === "middle" ? x - width / 2 : anchor === "end" ? x - width : x;
    const paths = [];
    let cursor = strokeUnits / 2;
    for (const character of text) {
        const [advance, path] = glyphs[character];
        if (path)
            paths.push(element("path", { d: path, transform: cursor ? `translate(${num(cursor)} 0)` : undefined }));
        cursor += advance + spacing;
    }
    return element("g", {
        transform: `translate(${num(left)} ${num(y - capHeight)}) scale(${num(scale)})`,
        fill: "none", stroke: color, "stroke-width": strokeUnits * weight,
        "stroke-linecap": "round", "stroke-linejoin": "round", opacity,
    }, paths);
}
