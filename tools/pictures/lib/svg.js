// Small helpers for writing SVG as text. Numbers are rounded so that the
// documents (and therefore the rendered bytes) stay stable across runs.

export function num(value) {
    const rounded = Math.round(value * 1000) / 1000;
    return Object.is(rounded, -0) ? "0" : String(rounded);
}

export function element(name, attributes = {}, children = []) {
    const parts = [name];
    for (const [key, value] of Object.entries(attributes)) {
        if (value === undefined || value === null || value === false)
            continue;
        parts.push(`${key}="${typeof value === "number" ? num(value) : escapeAttribute(String(value))}"`);
    }
    const body = Array.isArray(children) ? children.flat(Infinity).filter(Boolean).join("") : String(children);
    return body.length ? `<${parts.join(" ")}>${body}</${name}>` : `<${parts.join(" ")}/>`;
}

function escapeAttribute(text) {
    return text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
}

export function document(width, height, defs, body, viewBox = `0 0 ${num(width)} ${num(height)}`) {
    return element("svg", { xmlns: "http://www.w3.org/2000/svg", width, height, viewBox },
        [defs.markup(), body]);
}

export function points(list) {
    return list.map(([x, y]) => `${num(x)},${num(y)}`).join(" ");
}

// Collects gradients, filters and clip paths of one document under unique ids.
export class Defs {
    constructor(prefix = "d") {
        this.m_prefix = prefix;
        this.m_items = [];
        this.m_byKey = new Map();
    }

    add(kind, attributes, children, key) {
        if (key !== undefined && this.m_byKey.has(key))
            return this.m_byKey.get(key);
        const id = `${this.m_prefix}${this.m_items.length}`;
        this.m_items.push(element(kind, { id, ...attributes }, children));
        const reference = `url(#${id})`;
        if (key !== undefined)
            this.m_byKey.set(key, reference);
        return reference;
    }

    // stops: [[offset, colour, opacity?], ...]; direction: [x1, y1, x2, y2] in
    // fractions of the box, or in user space when `userSpace` is set.
    linear(stops, direction = [0, 0, 0, 1], userSpace = false) {
        const [x1, y1, x2, y2] = direction;
        const attributes = { x1, y1, x2, y2 };
        if (userSpace)
            attributes.gradientUnits = "userSpaceOnUse";
        return this.add("linearGradient", attributes, stopElements(stops), JSON.stringify(["l", stops, direction, userSpace]));
    }

    radial(stops, { cx = 0.5, cy = 0.5, r = 0.5, fx, fy, userSpace = false } = {}) {
        const attributes = { cx, cy, r, fx, fy };
        if (userSpace)
            attributes.gradientUnits = "userSpaceOnUse";
        return this.add("radialGradient", attributes, stopElements(stops), JSON.stringify(["r", stops, cx, cy, r, fx, fy, userSpace]));
    }

    blur(deviation) {
        return this.add("filter", { x: "-50%", y: "-50%", width: "200%", height: "200%" },
            [element("feGaussianBlur", { stdDeviation: deviation })], `blur${deviation}`);
    }

    clip(shape) {
        return this.add("clipPath", {}, [shape]);
    }

    markup() {
        return this.m_items.length ? element("defs", {}, this.m_items) : "";
    }
}

function stopElements(stops) {
    return stops.map(([offset, color, opacity = 1]) =>
        element("stop", { offset, "stop-color": color, "stop-opacity": opacity === 1 ? undefined : opacity }));
}

export function roundedRect(x, y, width, height, radius, attributes = {}) {
    const r = Math.min(radius, width / 2, height / 2);
    return element("rect", { x, y, width, height, rx: r > 0 ? r : undefined, ...attributes });
}

// A seeded generator, so that drawings with scattered elements repeat exactly.
export function seededRandom(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}
