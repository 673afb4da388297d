// The front of a NAS unit, seen slightly from above and from the right, drawn
// from its model's parameters: bay count and layout, case form and finish.
// Lengths inside the drawing are millimetres of the real case; the whole unit
// is scaled to fit its picture.
import { Defs, document, element, num, points, roundedRect } from "./svg.js";
import { finishes, leds } from "./finishes.js";
import { lettering, printedName } from "./lettering.js";
import { pictureSize } from "./models.js";

const depthSlantX = 0.17;
const depthSlantY = -0.085;
const footHeight = 2.4;

// Where the bays sit on the front and what the control column carries.
function frontLayout(model) {
    const { form, bays, finish, width, height } = model;
    if (form === "tower") {
        return {
            column: 24, marginLeft: 5, marginRight: 6, marginTop: 12, marginBottom: 12,
            columns: 4, rows: 3, labelSize: 5,
            columnTop: ["power", "gap", "status", "alert", "network", "network", "network", "network"],
            columnBottom: ["usb"],
        };
    }
    if (form === "slim") {
        return {
            column: 12, marginLeft: 3.5, marginRight: 4, marginTop: 9, marginBottom: 8,
            columns: bays, rows: 1, labelSize: 3.6,
            columnTop: ["status", "network"], columnBottom: ["usb", "power"],
        };
    }
    if (form === "surveillance") {
        return {
            column: 16, marginLeft: 4, marginRight: 4, marginTop: 10, marginBottom: 9,
            columns: bays, rows: 1, labelSize: 4.2,
            columnTop: ["lens", "status", "network", "alert"], columnBottom: ["accent", "usb", "power"],
        };
    }
    if (bays === 1) {
        return { single: true, marginTop: 21, marginBottom: 34, marginLeft: 7, marginRight: 7, labelSize: 4 };
    }
    const richer = finish === "plus" || finish === "xs";
    return {
        column: bays === 2 ? 14 : 16, marginLeft: 4, marginRight: 4, marginTop: 10, marginBottom: 9,
        columns: bays, rows: 1, labelSize: bays >= 8 ? 4.6 : 4.2,
        columnTop: richer ? ["status", "network", "network"] : ["status", "network"],
        columnBottom: finish === "j" ? ["power"] : ["usb", "power"],
        width, height,
    };
}

export function nasPicture(model) {
    const { width: pictureWidth, height: pictureHeight } = pictureSize(model);
    const finish = { ...finishes[model.finish] };
    if (model.finish === "plus")
        finish.ventStyle = model.year >= 23 ? "dots" : model.year >= 20 ? "split" : "slots";
    const defs = new Defs("n");
    const { width, height, depth } = model;
    const slant = [depth * depthSlantX, depth * depthSlantY];

    const marginX = 16, marginTop = 12, marginBottom = 20;
    const extentWidth = width + slant[0];
    const extentHeight = height - slant[1] + footHeight;
    let scale = Math.min((pictureWidth - 2 * marginX) / extentWidth,
        (pictureHeight - marginTop - marginBottom) / extentHeight);
    if (model.form === "slim")
        scale *= 0.84; // the slim box is small: keep it visibly smaller than its neighbours
    const originX = (pictureWidth - extentWidth * scale) / 2;
    const originY = marginTop + (pictureHeight - marginTop - marginBottom - extentHeight * scale) / 2 - slant[1] * scale;

    const radius = model.form === "tower" ? 6 : model.form === "slim" ? 4 : 5;
    const drawing = [
        groundShadow(defs, width, height, slant),
        feet(width, height, finish),
        caseBody(defs, width, height, depth, slant, radius, finish),
        frontFace(defs, model, finish, radius),
    ];
    const body = element("g", { transform: `translate(${num(originX)} ${num(originY)}) scale(${num(scale)})` }, drawing);
    return document(pictureWidth, pictureHeight, defs, body);
}

function groundShadow(defs, width, height, slant) {
    const gradient = defs.radial([[0, "#000000", 0.55], [0.55, "#000000", 0.28], [1, "#000000", 0]]);
    return element("ellipse", {
        cx: (width + slant[0]) / 2, cy: height + footHeight + slant[1] / 2,
        rx: (width + slant[0]) / 2 + 10, ry: -slant[1] / 2 + 6, fill: gradient,
    });
}

function feet(width, height, finish) {
    const footWidth = Math.min(14, width * 0.16);
    return [0.08, 0.92 - footWidth / width].map(at =>
        roundedRect(width * at, height - 2, footWidth, footHeight + 2, 1, { fill: "#0b0c0e" }));
}

// The top and right side of the case, behind the front face.
function caseBody(defs, width, height, depth, [dx, dy], radius, finish) {
    const length = Math.hypot(dx, dy);
    const normal = [dy / length, -dx / length]; // points up and to the left
    const tangentTopLeft = [radius + radius * normal[0], radius + radius * normal[1]];
    const tangentBottomRight = [width - radius - radius * normal[0], height - radius - radius * normal[1]];
    const ridge = [width - radius + radius * Math.SQRT1_2, radius - radius * Math.SQRT1_2];
    const back = ([x, y]) => [x + dx, y + dy];
    const p = ([x, y]) => `${num(x)} ${num(y)}`;
    const arc = (sweep, to) => `A${num(radius)} ${num(radius)} 0 0 ${sweep} ${p(to)}`;

    const topPath = [
        `M${p(tangentTopLeft)}`, `L${p(back(tangentTopLeft))}`, arc(1, back([radius, 0])),
        `L${p(back([width - radius, 0]))}`, arc(1, back(ridge)), `L${p(ridge)}`,
        arc(0, [width - radius, 0]), `L${p([radius, 0])}`, arc(0, tangentTopLeft), "Z",
    ].join("");
    const sidePath = [
        `M${p(back(ridge))}`, arc(1, back([width, radius])), `L${p(back([width, height - radius]))}`,
        arc(1, back(tangentBottomRight)), `L${p(tangentBottomRight)}`, arc(0, [width, height - radius]),
        `L${p([width, radius])}`, arc(0, ridge), "Z",
    ].join("");

    const topFill = defs.linear([[0, finish.top[0]], [1, finish.top[1]]], [0, 0, dx, dy], true);
    const sideFill = defs.linear([[0, finish.side[0]], [1, finish.side[1]]], [width, 0, width + dx, 0], true);
    const sideShade = defs.linear([[0, "#ffffff", 0.06], [0.5, "#000000", 0], [1, "#000000", 0.25]], [0, 0, 0, height], true);

    // Local coordinates of the side: (distance behind the front, height).
    const onSide = `matrix(${num(dx / depth)} ${num(dy / depth)} 0 1 ${num(width)} 0)`;
    const onTop = `matrix(1 0 ${num(dx / depth)} ${num(dy / depth)} 0 0)`;
    const vents = [];
    for (let v = height * 0.2; v < height * 0.8; v += 4.4)
        for (let t = depth * 0.52; t < depth * 0.9; t += 5.5)
            vents.push(roundedRect(t, v, 3.6, 1.6, 0.8));

    return [
        element("path", { d: sidePath, fill: sideFill }),
        element("path", { d: sidePath, fill: sideShade }),
        element("path", { d: topPath, fill: topFill }),
        element("g", { transform: onSide }, [
            element("line", { x1: 5, y1: radius, x2: 5, y2: height - radius, stroke: "#000000", "stroke-opacity": 0.35, "stroke-width": 1.4 }),
            element("g", { fill: "#000000", "fill-opacity": 0.32 }, vents),
        ]),
        element("g", { transform: onTop }, [
            element("line", { x1: radius, y1: 5, x2: width - radius, y2: 5, stroke: "#000000", "stroke-opacity": 0.18, "stroke-width": 1.4 }),
        ]),
        element("path", { d: `M${p(ridge)}L${p(back(ridge))}`, stroke: finish.edge, "stroke-opacity": 0.5, "stroke-width": 0.5 }),
        // A rim light along the far edges keeps dark cases apart from dark pages.
        element("path", {
            d: `M${p(back(tangentTopLeft))}${arc(1, back([radius, 0]))}L${p(back([width - radius, 0]))}${arc(1, back([width, radius]))}L${p(back([width, height - radius]))}${arc(1, back(tangentBottomRight))}`,
            fill: "none", stroke: finish.edge, "stroke-opacity": 0.55, "stroke-width": 0.6,
        }),
    ];
}

function frontFace(defs, model, finish, radius) {
    const { width, height } = model;
    const layout = frontLayout(model);
    const face = roundedRect(0, 0, width, height, radius);
    const clip = defs.clip(face);
    const parts = [
        roundedRect(0, 0, width, height, radius, { fill: defs.linear([[0, finish.front[0]], [1, finish.front[1]]]) }),
        element("g", { "clip-path": clip }, [
            element("polygon", { points: points([[0, 0], [width * 0.6, 0], [width * 0.3, height], [0, height]]), fill: "#ffffff", "fill-opacity": 0.035 }),
            element("rect", { x: 0, y: 0, width, height: 10, fill: defs.linear([[0, "#ffffff", 0.1], [1, "#ffffff", 0]]) }),
        ]),
        roundedRect(0.25, 0.25, width - 0.5, height - 0.5, radius - 0.25, {
            fill: "none", "stroke-width": 0.5,
            stroke: defs.linear([[0, finish.edge, 0.9], [0.3, finish.edge, 0.25], [1, "#000000", 0.3]]),
        }),
    ];
    if (finish.frame) {
        const inset = finish.frameWidth / 2 + 0.8;
        parts.push(roundedRect(inset, inset, width - 2 * inset, height - 2 * inset, radius - inset, {
            fill: "none", "stroke-width": finish.frameWidth,
            stroke: defs.linear([[0, finish.frame[0]], [0.5, finish.frame[1]], [1, finish.frame[2]]], [0, 0, 1, 1]),
        }));
    }

    if (layout.single) {
        parts.push(singleBayFront(defs, model, finish, layout));
        return parts;
    }

    const cage = {
        x: layout.marginLeft + layout.column, y: layout.marginTop,
        right: width - layout.marginRight, bottom: height - layout.marginBottom,
    };
    parts.push(bayCage(defs, cage, layout, finish, model));
    parts.push(controlColumn(defs, {
        x: layout.marginLeft, y: layout.marginTop, width: layout.column, height: cage.bottom - cage.y,
    }, layout, finish));
    parts.push(lettering(printedName(model.name), {
        x: cage.x + 1, y: layout.marginTop - (layout.marginTop - layout.labelSize) / 2 - 0.3,
        capHeight: layout.labelSize, color: finish.label, weight: 0.9,
    }));
    if (finish.accent && model.finish === "xs") {
        const y = height - layout.marginBottom / 2;
        parts.push(glow(defs, finish.accent, (cage.x + cage.right) / 2, y, (cage.right - cage.x) / 2, 2.2));
        parts.push(roundedRect(cage.x + 6, y - 0.35, cage.right - cage.x - 12, 0.7, 0.35, { fill: finish.accent }));
    }
    return parts;
}

function bayCage(defs, cage, layout, finish, model) {
    const gap = model.form === "slim" ? 1.1 : 1.4;
    const cageWidth = cage.right - cage.x, cageHeight = cage.bottom - cage.y;
    const trayWidth = (cageWidth - gap * (layout.columns + 1)) / layout.columns;
    const trayHeight = (cageHeight - gap * (layout.rows + 1)) / layout.rows;
    const parts = [
        roundedRect(cage.x, cage.y, cageWidth, cageHeight, 2, { fill: finish.cage }),
        roundedRect(cage.x, cage.y, cageWidth, cageHeight, 2, {
            fill: "none", stroke: "#000000", "stroke-opacity": 0.5, "stroke-width": 0.6,
        }),
    ];
    const locked = model.finish === "plus" || model.finish === "xs" || model.finish === "surveillance";
    for (let row = 0; row < layout.rows; ++row) {
        for (let column = 0; column < layout.columns; ++column) {
            parts.push(tray(defs, {
                x: cage.x + gap + column * (trayWidth + gap), y: cage.y + gap + row * (trayHeight + gap),
                width: trayWidth, height: trayHeight,
            }, finish, { latch: true, lock: locked, ledOn: true }));
        }
    }
    // A soft shadow under the upper lip of the cage.
    parts.push(element("rect", {
        x: cage.x, y: cage.y, width: cageWidth, height: 3,
        fill: defs.linear([[0, "#000000", 0.45], [1, "#000000", 0]]),
    }));
    return parts;
}

function tray(defs, box, finish, { latch, lock, ledOn }) {
    const { x, y, width, height } = box;
    const narrow = width < 24;
    const parts = [
        roundedRect(x, y, width, height, 1.4, {
            fill: defs.linear([[0, finish.tray[0]], [1, finish.tray[1]]]),
            stroke: finish.trayEdge, "stroke-width": 0.35,
        }),
        element("line", {
            x1: x + 0.7, y1: y + 1.6, x2: x + 0.7, y2: y + height - 1.6,
            stroke: finish.trayHighlight, "stroke-opacity": 0.5, "stroke-width": 0.3,
        }),
    ];

    const ledWidth = Math.min(5, width * 0.26);
    parts.push(indicator(defs, ledOn ? leds.disk : leds.off, x + width / 2, y + 3.4, ledWidth, 1.3, ledOn));

    const latchHeight = latch ? Math.min(narrow ? 10 : 13, height * 0.17) : 0;
    const ventTop = y + 7.2;
    const ventBottom = y + height - latchHeight - (lock ? 8.5 : 4.5);
    const inset = narrow ? 2.6 : 3.6;
    parts.push(vents(finish, x + inset, ventTop, x + width - inset, ventBottom));

    if (lock) {
        const cx = x + width / 2, cy = ventBottom + 3.1;
        parts.push(element("circle", { cx, cy, r: 1.5, fill: "#08090b", stroke: finish.latchEdge, "stroke-width": 0.3 }));
        parts.push(element("line", { x1: cx, y1: cy - 0.8, x2: cx, y2: cy + 0.8, stroke: "#6d737d", "stroke-width": 0.35 }));
    }
    if (latch) {
        const lx = x + 2.2, ly = y + height - latchHeight - 2.2, lw = width - 4.4;
        parts.push(roundedRect(lx, ly, lw, latchHeight, 1.2, {
            fill: defs.linear([[0, finish.latch[0]], [1, finish.latch[1]]]),
            stroke: finish.latchEdge, "stroke-width": 0.3,
        }));
        parts.push(roundedRect(lx + 2, ly + 2, lw - 4, 0.8, 0.4, { fill: finish.latchGroove }));
        const notchWidth = Math.min(8, lw * 0.5);
        parts.push(roundedRect(lx + (lw - notchWidth) / 2, ly + latchHeight - 3.2, notchWidth, 1.8, 0.9, {
            fill: finish.latchGroove, "fill-opacity": 0.8,
        }));
    }
    return parts;
}

function vents(finish, left, top, right, bottom) {
    const shapes = [];
    if (bottom - top < 3)
        return shapes;
    if (finish.ventStyle === "slots") {
        for (let y = top; y + 1.05 <= bottom; y += 2.5)
            shapes.push(roundedRect(left, y, right - left, 1.05, 0.5));
    } else if (finish.ventStyle === "split") {
        const middle = (left + right) / 2;
        for (let y = top; y + 1.05 <= bottom; y += 2.5) {
            shapes.push(roundedRect(left, y, middle - left - 0.9, 1.05, 0.5));
            shapes.push(roundedRect(middle + 0.9, y, right - middle - 0.9, 1.05, 0.5));
        }
    } else if (finish.ventStyle === "dots") {
        const pitch = 2.3;
        const columns = Math.floor((right - left) / pitch);
        const offset = left + (right - left - (columns - 1) * pitch) / 2;
        for (let row = 0, y = top + 0.7; y + 0.7 <= bottom; ++row, y += pitch * 0.87) {
            const shift = row % 2 ? pitch / 2 : 0;
            for (let column = 0; column < columns - (row % 2); ++column)
                shapes.push(`<circle cx="${num(offset + shift + column * pitch)}" cy="${num(y)}" r="0.62"/>`);
        }
    } else {
        const size = 1.15, pitchX = Math.sqrt(3) * size * 1.08, pitchY = 1.5 * size * 1.08;
        const columns = Math.floor((right - left) / pitchX);
        const offset = left + (right - left - (columns - 1) * pitchX) / 2;
        for (let row = 0, y = top + size; y + size <= bottom; ++row, y += pitchY) {
            const shift = row % 2 ? pitchX / 2 : 0;
            for (let column = 0; column < columns - (row % 2); ++column)
                shapes.push(hexagon(offset + shift + column * pitchX, y, size * 0.82));
        }
    }
    return element("g", { fill: finish.vent }, shapes);
}

function hexagon(cx, cy, size) {
    const corners = [];
    for (let i = 0; i < 6; ++i) {
        const angle = Math.PI / 6 + i * Math.PI / 3;
        corners.push([cx + size * Math.cos(angle), cy + size * Math.sin(angle)]);
    }
    return `<polygon points="${points(corners)}"/>`;
}

function glow(defs, color, cx, cy, rx, ry, strength = 0.55) {
    const gradient = defs.radial([[0, color, strength], [0.45, color, strength * 0.35], [1, color, 0]]);
    return element("ellipse", { cx, cy, rx, ry, fill: gradient });
}

function indicator(defs, color, cx, cy, width, height, lit) {
    const parts = [];
    if (lit)
        parts.push(glow(defs, color, cx, cy, width * 1.2 + 2, height * 1.5 + 1.6));
    parts.push(roundedRect(cx - width / 2, cy - height / 2, width, height, height / 2, { fill: color }));
    if (lit)
        parts.push(roundedRect(cx - width / 2 + 0.5, cy - height / 2 + 0.25, width - 1, height * 0.35, height * 0.2, { fill: "#ffffff", "fill-opacity": 0.55 }));
    return parts;
}

const itemHeights = { status: 5.5, network: 5.5, alert: 5.5, gap: 5, usb: 7.5, accent: 0 };

function controlColumn(defs, box, layout, finish) {
    const cx = box.x + box.width / 2;
    const powerRadius = Math.min(4.2, box.width * 0.3);
    const heightOf = item => item === "power" ? powerRadius * 2 + 4 : item === "lens" ? box.width * 0.62 + 4 : itemHeights[item];
    const parts = [];
    let y = box.y + 2.5;
    for (const item of layout.columnTop) {
        const h = heightOf(item);
        parts.push(columnItem(defs, item, cx, y + h / 2, box, powerRadius, finish));
        y += h;
    }
    let bottom = box.y + box.height - 1.5;
    for (const item of [...layout.columnBottom].reverse()) {
        const h = heightOf(item);
        if (item === "accent") {
            // A light bar filling the free middle of the column.
            const top = y + 3, end = bottom - 3;
            parts.push(glow(defs, finish.accent, cx, (top + end) / 2, 2.6, (end - top) / 2 + 2, 0.45));
            parts.push(roundedRect(cx - 0.6, top, 1.2, end - top, 0.6, { fill: finish.accent }));
            continue;
        }
        parts.push(columnItem(defs, item, cx, bottom - h / 2, box, powerRadius, finish));
        bottom -= h;
    }
    return parts;
}

function columnItem(defs, item, cx, cy, box, powerRadius, finish) {
    const ledWidth = Math.min(5, box.width * 0.36);
    switch (item) {
    case "status": return indicator(defs, leds.status, cx, cy, ledWidth, 1.5, true);
    case "network": return indicator(defs, leds.network, cx, cy, ledWidth, 1.5, true);
    case "alert": return indicator(defs, leds.alert, cx, cy, ledWidth, 1.5, true);
    case "gap": return [];
    case "usb": return usbPort(cx, cy, Math.min(7, box.width * 0.55), finish);
    case "power": return powerButton(defs, cx, cy, powerRadius, finish);
    case "lens": return cameraLens(defs, cx, cy, box.width * 0.31, finish);
    default: throw new Error(`unknown column item ${item}`);
    }
}

function usbPort(cx, cy, width, finish) {
    const height = width * 0.42;
    return [
        roundedRect(cx - width / 2 - 0.6, cy - height / 2 - 0.6, width + 1.2, height + 1.2, 0.9, { fill: "#000000", "fill-opacity": 0.35, stroke: finish.edge, "stroke-opacity": 0.6, "stroke-width": 0.3 }),
        roundedRect(cx - width / 2, cy - height / 2, width, height, 0.5, { fill: "#050607" }),
        roundedRect(cx - width * 0.36, cy - height * 0.08, width * 0.72, height * 0.3, 0.15, { fill: "#3c6fd1" }),
    ];
}

function powerButton(defs, cx, cy, radius, finish) {
    const symbol = radius * 0.45;
    const start = [cx + symbol * Math.sin(0.7), cy - symbol * Math.cos(0.7)];
    const end = [cx - symbol * Math.sin(0.7), cy - symbol * Math.cos(0.7)];
    return [
        glow(defs, leds.power, cx, cy, radius * 1.9, radius * 1.9, 0.42),
        element("circle", { cx, cy, r: radius, fill: defs.linear([[0, finish.latch[0]], [1, finish.latch[1]]]), stroke: leds.power, "stroke-width": 0.55 }),
        element("circle", { cx, cy, r: radius - 0.9, fill: "none", stroke: "#000000", "stroke-opacity": 0.25, "stroke-width": 0.4 }),
        element("path", {
            d: `M${num(start[0])} ${num(start[1])}A${num(symbol)} ${num(symbol)} 0 1 1 ${num(end[0])} ${num(end[1])}M${num(cx)} ${num(cy - symbol * 1.25)}V${num(cy - symbol * 0.15)}`,
            fill: "none", stroke: leds.power, "stroke-width": radius * 0.16, "stroke-linecap": "round",
        }),
    ];
}

// The surveillance unit's mark: a camera lens.
function cameraLens(defs, cx, cy, radius, finish) {
    return [
        element("circle", { cx, cy, r: radius, fill: "#050506", stroke: finish.accent, "stroke-width": 0.6 }),
        element("circle", { cx, cy, r: radius * 0.62, fill: defs.radial([[0, "#3a4a66"], [0.6, "#111622"], [1, "#050506"]], { fx: 0.35, fy: 0.35 }) }),
        element("circle", { cx: cx - radius * 0.22, cy: cy - radius * 0.22, r: radius * 0.16, fill: "#ffffff", "fill-opacity": 0.6 }),
        element("circle", { cx: cx + radius * 0.72, cy: cy - radius * 0.72, r: 0.55, fill: "#ff3d52" }),
    ];
}

// One-bay units have a closed front: a vented door over the drive, the
// indicators above it, and the USB port and power button below.
function singleBayFront(defs, model, finish, layout) {
    const { width, height } = model;
    const door = {
        x: layout.marginLeft, y: layout.marginTop,
        width: width - layout.marginLeft - layout.marginRight, height: height - layout.marginTop - layout.marginBottom,
    };
    const parts = [
        lettering(printedName(model.name), { x: width / 2, y: 9, capHeight: layout.labelSize, color: finish.label, anchor: "middle", weight: 0.9 }),
    ];
    const ledY = 15;
    [[leds.status, -12], [leds.network, 0], [leds.disk, 12]].forEach(([color, offset]) =>
        parts.push(indicator(defs, color, width / 2 + offset, ledY, 5, 1.5, true)));
    parts.push(roundedRect(door.x - 1, door.y - 1, door.width + 2, door.height + 2, 2.4, { fill: finish.cage }));
    parts.push(tray(defs, door, finish, { latch: false, lock: false, ledOn: false }));
    const rowY = height - layout.marginBottom / 2 - 1;
    parts.push(usbPort(width / 2 - 13, rowY, 7, finish));
    parts.push(powerButton(defs, width / 2 + 11, rowY, 4.6, finish));
    return parts;
}
