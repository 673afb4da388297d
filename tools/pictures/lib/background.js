// The layout background: a dark neon network (glowing nodes joined by thin
// lines over a deep navy field, with a floor grid fading into the distance).
// Everything scattered comes from a fixed seed, so the picture repeats exactly.
import { Defs, document, element, seededRandom } from "./svg.js";

export const backgroundSize = { width: 3000, height: 2000 };

// How each theme shows the network: a flat shade laid over it, then a change of
// saturation and brightness (the CSS filter functions of the same names, in sRGB).
// They are drawn into the pictures once, so that the page runs no filter per frame.
export const backgroundThemes = {
    dark: { shade: [4, 7, 19, 0.4], saturate: 0.85, brightness: 0.8 },
    light: { shade: [238, 244, 252, 0.72], saturate: 0.6, brightness: 1.35 },
};

// Shades straight RGBA pixels in place (alpha is left alone).
export function shadeBackground(pixels, { shade, saturate: s, brightness }) {
    const [shadeRed, shadeGreen, shadeBlue, amount] = shade;
    const matrix = [
        0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s,
        0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s,
        0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s,
    ];
    const clamp = value => Math.min(255, Math.max(0, Math.round(value)));
    for (let i = 0; i < pixels.length; i += 4) {
        const red = shadeRed * amount + pixels[i] * (1 - amount);
        const green = shadeGreen * amount + pixels[i + 1] * (1 - amount);
        const blue = shadeBlue * amount + pixels[i + 2] * (1 - amount);
        pixels[i] = clamp(brightness * clamp(matrix[0] * red + matrix[1] * green + matrix[2] * blue));
        pixels[i + 1] = clamp(brightness * clamp(matrix[3] * red + matrix[4] * green + matrix[5] * blue));
        pixels[i + 2] = clamp(brightness * clamp(matrix[6] * red + matrix[7] * green + matrix[8] * blue));
    }
    return pixels;
}

// What a glass panel of the layout shows through itself: the shaded picture as the
// layout lays it over the theme's base colour (at the backdrop's opacity), shrunk by
// `shrink` and blurred as the panels' glass blurs it. The page lays it under the
// panels in the window's frame, so that no panel blurs what is behind it per frame.
// `blur` is the blur's standard deviation in pixels of the full picture: the panels'
// 14 px at a mid-sized window, where the picture is about 0.4 of its size.
export const panelBackdrops = {
    dark: { base: [4, 7, 19], opacity: 0.6 },
    light: { base: [238, 244, 252], opacity: 0.45 },
};
export const panelBackdropShape = { shrink: 10, blur: 36 };

// `image` is straight RGBA ({ width, height, pixels }); returns a new, smaller image.
export function panelBackdrop(image, { base, opacity }, { shrink, blur } = panelBackdropShape) {
    const width = Math.floor(image.width / shrink), height = Math.floor(image.height / shrink);
    const planes = [0, 1, 2].map(() => new Float64Array(width * height));
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x)
            for (let c = 0; c < 3; ++c) {
                let sum = 0;
                for (let dy = 0; dy < shrink; ++dy)
                    for (let dx = 0; dx < shrink; ++dx)
                        sum += image.pixels[((y * shrink + dy) * image.width + x * shrink + dx) * 4 + c];
                planes[c][y * width + x] = base[c] * (1 - opacity) + opacity * sum / (shrink * shrink);
            }
    // Three box blurs in each direction come within a few per cent of a Gaussian.
    const radius = Math.max(1, Math.round((Math.sqrt(4 * (blur / shrink) ** 2 + 1) - 1) / 2));
    for (const plane of planes)
        for (let pass = 0; pass < 3; ++pass) {
            boxBlur(plane, width, height, radius, 1, width);
            boxBlur(plane, height, width, radius, width, 1);
        }
    const pixels = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        for (let c = 0; c < 3; ++c)
            pixels[i * 4 + c] = Math.min(255, Math.max(0, Math.round(planes[c][i])));
        pixels[i * 4 + 3] = 255;
    }
    return { width, height, pixels };
}

// A running mean over `length` samples `step` apart, for each of `lines` lines
// `stride` apart; the edges repeat the last sample, as a blur over a covering
// picture sees them.
function boxBlur(plane, length, lines, radius, step, stride) {
    const line = new Float64Array(length);
    for (let l = 0; l < lines; ++l) {
        for (let i = 0; i < length; ++i)
            line[i] = plane[l * stride + i * step];
        const at = i => line[Math.min(length - 1, Math.max(0, i))];
        let sum = 0;
        for (let i = -radius; i <= radius; ++i)
            sum += at(i);
        for (let i = 0; i < length; ++i) {
            plane[l * stride + i * step] = sum / (2 * radius + 1);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

const palette = [
    ["#19d8ff", 5], ["#2d9cff", 5], ["#4f6bff", 3], ["#8b5cf6", 3], ["#d946ef", 1], ["#ff6b1a", 1],
];

function pick(random) {
    const total = palette.reduce((sum, [, weight]) => sum + weight, 0);
    let roll = random() * total;
    for (const [color, weight] of palette) {
        roll -= weight;
        if (roll < 0)
            return color;
    }
    return palette[0][0];
}

export function backgroundSvg() {
    const { width, height } = backgroundSize;
    const random = seededRandom(0x7a12e10);
    const defs = new Defs("b");
    const parts = [];

    parts.push(element("rect", { width, height, fill: defs.linear([[0, "#081436"], [0.5, "#050b22"], [1, "#030611"]], [0, 0, 1, 1]) }));
    const glows = [
        [700, 620, 1350, "#1f4fbf", 0.42], [2300, 1400, 1250, "#5b2bb5", 0.3], [1850, 300, 950, "#0b7fc4", 0.25],
        [2750, 1900, 850, "#ff6b1a", 0.09], [250, 1800, 750, "#19d8ff", 0.08],
    ];
    for (const [cx, cy, r, color, strength] of glows)
        parts.push(element("circle", { cx, cy, r, fill: defs.radial([[0, color, strength], [0.5, color, strength * 0.35], [1, color, 0]]) }));

    parts.push(floorGrid(defs, width, height));
    parts.push(farLayer(seededRandom(0x51a7), width, height));

    const nodes = scatterNodes(random, width, height);
    const links = linkNearest(nodes);
    const lines = links.map(([a, b]) => {
        const from = nodes[a], to = nodes[b];
        const distance = Math.hypot(to.x - from.x, to.y - from.y);
        const stroke = defs.linear([[0, from.color], [1, to.color]], [from.x, from.y, to.x, to.y], true);
        return element("line", {
            x1: from.x, y1: from.y, x2: to.x, y2: to.y, stroke,
            "stroke-opacity": 0.08 + 0.5 * Math.max(0, 1 - distance / 480),
            "stroke-width": 1.2 + Math.min(from.radius, to.radius) * 0.22,
        });
    });
    parts.push(element("g", { "stroke-linecap": "round" }, lines));

    // Bright packets travelling on some of the links.
    const packets = [];
    for (const [a, b] of links) {
        if (random() > 0.12)
            continue;
        const from = nodes[a], to = nodes[b], t = 0.2 + random() * 0.6;
        const x = from.x + (to.x - from.x) * t, y = from.y + (to.y - from.y) * t;
        packets.push(element("circle", { cx: x, cy: y, r: 22, fill: glowGradient(defs, "#bff6ff", 0.5) }));
        packets.push(element("circle", { cx: x, cy: y, r: 2.6, fill: "#e8fdff" }));
    }

    const nodeShapes = [];
    for (const node of nodes) {
        nodeShapes.push(element("circle", { cx: node.x, cy: node.y, r: node.radius * 8, fill: glowGradient(defs, node.color, 0.42) }));
        if (node.hub) {
            nodeShapes.push(element("circle", { cx: node.x, cy: node.y, r: node.radius * 3.2, fill: "none", stroke: node.color, "stroke-opacity": 0.45, "stroke-width": 2 }));
            nodeShapes.push(element("circle", { cx: node.x, cy: node.y, r: node.radius * 5.4, fill: "none", stroke: node.color, "stroke-opacity": 0.16, "stroke-width": 1.5, "stroke-dasharray": "4 10" }));
        }
        nodeShapes.push(element("circle", { cx: node.x, cy: node.y, r: node.radius, fill: node.color }));
        nodeShapes.push(element("circle", { cx: node.x, cy: node.y, r: node.radius * 0.45, fill: "#ffffff", "fill-opacity": 0.8 }));
    }
    parts.push(...packets, ...nodeShapes);

    parts.push(element("rect", { width, height, fill: defs.radial([[0, "#000000", 0], [0.62, "#000000", 0.12], [1, "#000000", 0.6]], { r: 0.75 }) }));
    return document(width, height, defs, element("g", {}, parts));
}

function glowGradient(defs, color, strength) {
    return defs.radial([[0, color, strength], [0.3, color, strength * 0.35], [1, color, 0]]);
}

// One node in most cells of a coarse grid, jittered, so that the network
// covers the picture evenly without looking regular.
function scatterNodes(random, width, height, columns = 17, rows = 11) {
    const cellWidth = width / columns, cellHeight = height / rows;
    const nodes = [];
    for (let row = 0; row < rows; ++row) {
        for (let column = 0; column < columns; ++column) {
            if (random() < 0.22)
                continue;
            const radius = 2.2 + Math.pow(random(), 3) * 7.5;
            nodes.push({
                x: (column + 0.1 + random() * 0.8) * cellWidth,
                y: (row + 0.1 + random() * 0.8) * cellHeight,
                radius, color: pick(random), hub: radius > 7.2,
            });
        }
    }
    return nodes;
}

// A dim, denser network further away, for depth.
function farLayer(random, width, height) {
    const nodes = scatterNodes(random, width, height, 36, 24).map(node => ({ ...node, radius: 0.9 + node.radius * 0.12, hub: false }));
    const links = linkNearest(nodes, 2, 190);
    return element("g", {}, [
        element("g", { stroke: "#4f8bff", "stroke-opacity": 0.1, "stroke-width": 1 },
            links.map(([a, b]) => element("line", { x1: nodes[a].x, y1: nodes[a].y, x2: nodes[b].x, y2: nodes[b].y }))),
        element("g", { "fill-opacity": 0.45 },
            nodes.map(node => element("circle", { cx: node.x, cy: node.y, r: node.radius, fill: node.color }))),
    ]);
}

function linkNearest(nodes, count = 3, reach = 520) {
    const seen = new Set();
    const links = [];
    nodes.forEach((node, index) => {
        const nearest = nodes
            .map((other, otherIndex) => [Math.hypot(other.x - node.x, other.y - node.y), otherIndex])
            .filter(([distance, otherIndex]) => otherIndex !== index && distance < reach)
            .sort((a, b) => a[0] - b[0] || a[1] - b[1])
            .slice(0, node.hub ? count + 2 : count);
        for (const [, otherIndex] of nearest) {
            const key = index < otherIndex ? `${index}-${otherIndex}` : `${otherIndex}-${index}`;
            if (seen.has(key))
                continue;
            seen.add(key);
            links.push([index, otherIndex]);
        }
    });
    return links;
}

// Lines of a floor receding towards a horizon in the lower part of the picture.
function floorGrid(defs, width, height) {
    const horizon = height * 0.66, vanishingX = width * 0.5;
    const fade = defs.linear([[0, "#19d8ff", 0], [1, "#19d8ff", 0.2]], [0, horizon, 0, height], true);
    const lines = [];
    for (let x = -width * 1.5; x <= width * 2.5; x += 170)
        lines.push(`M${vanishingX} ${horizon}L${x} ${height}`);
    for (let step = 1; step <= 14; ++step) {
        const y = horizon + (height - horizon) * Math.pow(step / 14, 2.2);
        lines.push(`M0 ${y.toFixed(2)}H${width}`);
    }
    return element("path", { d: lines.join(""), fill: "none", stroke: fade, "stroke-width": 1.6 });
}
