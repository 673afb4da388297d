// Lays every generated picture out on one sheet, on dark and light tiles, for a
// visual check: node contact-sheet.js [output.png] (not part of the app).
import { readFileSync, writeFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { Resvg } from "@resvg/resvg-js";
import { element } from "./lib/svg.js";
import { lettering, printedName } from "./lib/lettering.js";
import { models } from "./lib/models.js";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const assets = join(root, "web", "src", "assets");
const output = process.argv[2] ?? "/tmp/tarvelo-pictures-sheet.png";
const only = process.argv[3] ? new RegExp(process.argv[3]) : null;

function pngSize(bytes) {
    return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

const tiles = [];
const names = models.filter(name => !only || only.test(name));
for (const name of names) {
    const bytes = readFileSync(join(assets, "models", `${name}.png`));
    tiles.push({ name, bytes, ...pngSize(bytes) });
}

const columns = 4, cell = { width: 760, height: 450 };
const rows = Math.ceil(tiles.length / columns);
const parts = [element("rect", { width: columns * cell.width, height: rows * cell.height, fill: "#1b2030" })];
tiles.forEach((tile, index) => {
    const x = (index % columns) * cell.width, y = Math.floor(index / columns) * cell.height;
    const light = index % 2 === 1;
    parts.push(element("rect", { x: x + 6, y: y + 6, width: cell.width - 12, height: cell.height - 12, fill: light ? "#e9edf3" : "#0a1024" }));
    parts.push(element("rect", { x: x + 6 + (cell.width - 12 - tile.width) / 2, y: y + 40, width: tile.width, height: tile.height, fill: "none", stroke: "#ff00ff", "stroke-opacity": 0.35 }));
    parts.push(element("image", {
        x: x + 6 + (cell.width - 12 - tile.width) / 2, y: y + 40, width: tile.width, height: tile.height,
        href: `data:image/png;base64,${tile.bytes.toString("base64")}`,
    }));
    parts.push(lettering(`${printedName(tile.name)}  ${tile.width}x${tile.height}`, {
        x: x + 20, y: y + 30, capHeight: 16, color: light ? "#333" : "#ccd",
    }));
});
const svg = element("svg", { xmlns: "http://www.w3.org/2000/svg", width: columns * cell.width, height: rows * cell.height }, parts);
writeFileSync(output, new Resvg(svg, { font: { loadSystemFonts: false }, fitTo: { mode: "zoom", value: Number(process.env.SHEET_ZOOM ?? 0.5) } }).render().asPng());
console.log(`${output}: ${tiles.length} pictures`);
