// The Tarvelo Pro mark: a NAS unit with two drive bays feeding a small network
// of three nodes, drawn in the neon colours of the page on a dark round disc.
// The full mark is the product logo; the simple mark (heavier lines, fewer
// details) is the favicon and the window icon, which are seen at 16 to 32 px.
import { Defs, document, element, roundedRect } from "./svg.js";

const size = 1024;
const centre = size / 2;

export const markStyles = {
    full: {
        ring: 22, body: 34, bay: 18, link: 26, nodeRadius: 38,
        details: true, glow: true, scale: 1,
    },
    simple: {
        ring: 44, body: 64, bay: 0, link: 54, nodeRadius: 66,
        details: false, glow: false, scale: 1.1,
    },
};

export function logoSvg(styleName, pixelSize = size) {
    const style = markStyles[styleName];
    const defs = new Defs(styleName === "full" ? "l" : "f");
    const neon = defs.linear([[0, "#087eea"], [0.34, "#19d8ff"], [0.62, "#6d5cf7"], [1, "#ff6b1a"]], [150, 170, 890, 880], true);
    const glyph = defs.linear([[0, "#3ee8ff"], [0.55, "#4f8bff"], [1, "#9b6bff"]], [352, 250, 672, 800], true);
    const disc = defs.radial([[0, "#1d2d63"], [0.55, "#0c1638"], [1, "#050916"]], { cx: 0.4, cy: 0.32, r: 0.72 });

    const parts = [element("circle", { cx: centre, cy: centre, r: 511, fill: disc })];
    if (style.details) {
        parts.push(backdropNetwork());
        parts.push(element("circle", { cx: centre, cy: centre, r: 430, fill: "none", stroke: "#19d8ff", "stroke-opacity": 0.16, "stroke-width": 3, "stroke-dasharray": "6 18" }));
    }
    const ringRadius = 511 - style.ring / 2 - (style.glow ? 18 : 6);
    const ring = element("circle", { cx: centre, cy: centre, r: ringRadius, fill: "none", stroke: neon, "stroke-width": style.ring });
    const mark = markShapes(defs, style, glyph);
    if (style.glow) {
        parts.push(element("g", { filter: defs.blur(16), opacity: 0.85 }, [ring, mark]));
        // A soft light on the upper left of the disc.
        parts.push(element("ellipse", { cx: 380, cy: 250, rx: 300, ry: 170, fill: defs.radial([[0, "#9fdcff", 0.12], [1, "#9fdcff", 0]]) }));
    }
    parts.push(ring, mark);
    // Nothing, not even the glow, reaches past the disc: the page shows the logo round.
    const clip = style.glow ? defs.clip(element("circle", { cx: centre, cy: centre, r: 511 })) : undefined;
    return document(pixelSize, pixelSize, defs, element("g", { "clip-path": clip }, parts), `0 0 ${size} ${size}`);
}

function markShapes(defs, style, glyph) {
    const body = { x: 352, y: 232, width: 320, height: 390 };
    const parts = [
        roundedRect(body.x, body.y, body.width, body.height, 62, { fill: "#081030", "fill-opacity": 0.85, stroke: glyph, "stroke-width": style.body }),
    ];
    const bays = [{ x: 396, y: 292 }, { x: 532, y: 292 }];
    for (const bay of bays) {
        if (style.details) {
            parts.push(roundedRect(bay.x, bay.y, 96, 268, 20, { fill: "#0c1a45", stroke: glyph, "stroke-width": style.bay }));
            parts.push(element("circle", { cx: bay.x + 48, cy: bay.y + 44, r: 15, fill: "#5ff3ff" }));
            for (const y of [370, 412, 454, 496])
                parts.push(element("line", { x1: bay.x + 26, y1: y, x2: bay.x + 70, y2: y, stroke: "#6fc8ff", "stroke-opacity": 0.7, "stroke-width": 12, "stroke-linecap": "round" }));
        } else {
            parts.push(roundedRect(bay.x + 6, bay.y + 20, 84, 250, 24, { fill: glyph }));
        }
    }
    // The network under the unit: a stem, a bus and three nodes.
    const busY = 708, nodeY = 790;
    const nodes = [[336, "#19d8ff"], [512, "#8b5cf6"], [688, "#ff6b1a"]];
    parts.push(element("path", {
        d: `M512 ${body.y + body.height}V${busY}M336 ${nodeY}V${busY}H688V${nodeY}M512 ${busY}V${nodeY}`,
        fill: "none", stroke: glyph, "stroke-width": style.link, "stroke-linecap": "round", "stroke-linejoin": "round",
    }));
    for (const [x, color] of nodes) {
        parts.push(element("circle", { cx: x, cy: nodeY, r: style.nodeRadius, fill: color }));
        if (style.details)
            parts.push(element("circle", { cx: x, cy: nodeY, r: style.nodeRadius * 0.42, fill: "#081030", "fill-opacity": 0.75 }));
    }
    const transform = style.scale === 1 ? undefined : `translate(512 540) scale(${style.scale}) translate(-512 -540)`;
    return element("g", { transform }, parts);
}

// Faint lines and points behind the mark, inside the disc.
function backdropNetwork() {
    const points = [[210, 330], [300, 190], [470, 120], [700, 160], [840, 330], [880, 560], [150, 600], [250, 820], [790, 820], [620, 930], [400, 930]];
    const links = [[0, 1], [1, 2], [2, 3], [3, 4], [4, 5], [0, 6], [6, 7], [5, 8], [8, 9], [7, 10], [9, 10], [1, 3], [0, 4]];
    return element("g", { stroke: "#4f8bff", "stroke-opacity": 0.16, "stroke-width": 3, fill: "#19d8ff", "fill-opacity": 0.3 }, [
        ...links.map(([a, b]) => element("line", { x1: points[a][0], y1: points[a][1], x2: points[b][0], y2: points[b][1] })),
        ...points.map(([x, y]) => element("circle", { cx: x, cy: y, r: 7, stroke: "none" })),
    ]);
}
