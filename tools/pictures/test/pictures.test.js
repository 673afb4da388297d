import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import jpeg from "jpeg-js";
import { bundleIcons, generate } from "../generate.js";
import { panelBackdrop, shadeBackground } from "../lib/background.js";
import { describeModel, models, pictureSize } from "../lib/models.js";
import { encodePng } from "../lib/png.js";
import { seededRandom } from "../lib/svg.js";
import { alphaAt, readPng } from "./png-reader.js";

const repository = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");

test("the committed pictures are exactly what the generator draws", { timeout: 120_000 }, () => {
    const scratch = mkdtempSync(join(tmpdir(), "tarvelo-pictures-"));
    try {
        const written = generate(scratch);
        assert.equal(written.length, models.length + 7 + bundleIcons.length);
        // Pictures compare by their pixels, so that another zlib build that
        // packs the same pixels differently does not count as a change.
        const same = path => {
            const fresh = readFileSync(join(scratch, path)), committed = readFileSync(join(repository, path));
            if (!path.endsWith(".png"))
                return fresh.equals(committed);
            const [a, b] = [readPng(fresh), readPng(committed)];
            return a.width === b.width && a.height === b.height && a.pixels.equals(b.pixels);
        };
        const stale = written.map(([path]) => path).filter(path => !same(path));
        assert.deepEqual(stale, [], "regenerate with: npm --prefix tools/pictures run generate");
    } finally {
        rmSync(scratch, { recursive: true, force: true });
    }
});

test("one transparent RGBA picture per model, sized by its bays to fit twice its largest place", () => {
    const directory = join(repository, "web", "src", "assets", "models");
    assert.deepEqual(readdirSync(directory).sort(), models.map(name => `${name}.png`).sort());
    for (const name of models) {
        const image = readPng(readFileSync(join(directory, `${name}.png`)));
        assert.equal(image.colorType, 6, `${name} is RGBA`);
        // Within 400 x 280 (twice the Dashboard's 200 x 140 box) and filling it one way.
        assert.ok(image.width <= 400 && image.height <= 280, `${name} is ${image.width} x ${image.height}`);
        assert.ok(image.width >= 399 || image.height >= 279, `${name} is ${image.width} x ${image.height}`);
        assert.equal(alphaAt(image, 0, 0), 0, `${name} background is transparent`);
        assert.equal(alphaAt(image, image.width - 1, 0), 0, `${name} background is transparent`);
        const middle = alphaAt(image, Math.floor(image.width / 2), Math.floor(image.height / 2));
        assert.equal(middle, 255, `${name} unit is opaque`);
    }
    assert.equal(pictureSize(describeModel("DS118")).width, 295);
    assert.equal(pictureSize(describeModel("DS3622xsplus")).width, 737);
});

test("each model is read for its bays, case form and finish", () => {
    const cases = [
        ["DS118", 1, "desktop", "value"], ["DS124", 1, "desktop", "value"],
        ["DS220j", 2, "desktop", "j"], ["DS223j", 2, "desktop", "j"], ["DS718plus", 2, "desktop", "plus"],
        ["DS416play", 4, "desktop", "play"], ["DS420j", 4, "desktop", "j"], ["DS925plus", 4, "desktop", "plus"],
        ["DS1019plus", 5, "desktop", "plus"], ["DS1517", 5, "desktop", "value"],
        ["DS620slim", 6, "slim", "plus"], ["DS1621plus", 6, "desktop", "plus"], ["DS3018xs", 6, "desktop", "xs"],
        ["DS1817", 8, "desktop", "value"], ["DS1823xsplus", 8, "desktop", "xs"],
        ["DS2422plus", 12, "tower", "plus"], ["DS3617xs", 12, "tower", "xs"], ["DS3617xsII", 12, "tower", "xs"],
        ["DS3622xsplus", 12, "tower", "xs"], ["DVA1622", 2, "surveillance", "surveillance"],
    ];
    for (const [name, bays, form, finish] of cases) {
        const model = describeModel(name);
        assert.deepEqual([model.bays, model.form, model.finish], [bays, form, finish], name);
    }
    assert.equal(models.length, 44);
    for (const name of models)
        assert.doesNotThrow(() => describeModel(name), name);
    assert.throws(() => describeModel("RS1221plus"));
});

test("the logo is a 208 x 208 RGBA disc and the backgrounds 2016 x 1344 JPEGs", () => {
    const logo = readPng(readFileSync(join(repository, "web", "src", "assets", "tarvelo-pro-logo.png")));
    assert.deepEqual([logo.width, logo.height, logo.colorType], [208, 208, 6]);
    assert.equal(alphaAt(logo, 0, 0), 0);
    assert.equal(alphaAt(logo, 207, 207), 0);
    assert.equal(alphaAt(logo, 104, 104), 255);

    const meanLevel = name => {
        const background = jpeg.decode(readFileSync(join(repository, "web", "src", "assets", name)), { maxMemoryUsageInMB: 256 });
        assert.deepEqual([background.width, background.height], [2016, 1344], name);
        let sum = 0;
        for (let i = 0; i < background.data.length; i += 4)
            sum += background.data[i] + background.data[i + 1] + background.data[i + 2];
        return sum / (background.data.length / 4) / 3;
    };
    // The themes' shades are drawn in: a dark field for the dark theme, a pale one for the light.
    assert.ok(meanLevel("neon-network-bg.jpg") < 40);
    assert.ok(meanLevel("neon-network-bg-light.jpg") > 200);

    const favicon = readFileSync(join(repository, "web", "public", "favicon.svg"), "utf8");
    assert.match(favicon, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
});

test("the launcher's icons are square RGBA discs at 32, 128 and 256 px", () => {
    const sizes = [];
    for (const [name] of bundleIcons) {
        const icon = readPng(readFileSync(join(repository, "packaging", "icons", `${name}.png`)));
        assert.equal(icon.colorType, 6, name);
        assert.equal(icon.width, icon.height, name);
        assert.equal(alphaAt(icon, 0, 0), 0, `${name} corner is transparent`);
        assert.equal(alphaAt(icon, icon.width >> 1, icon.height >> 1), 255, `${name} disc is opaque`);
        sizes.push(icon.width);
    }
    assert.deepEqual(sizes, [32, 128, 256]);
});

test("the window icon is 4,096 bytes of 32 x 32 straight RGBA", () => {
    const text = readFileSync(join(repository, "src", "window", "window_icon.inc"), "utf8");
    const values = text.split("\n").filter(line => !line.startsWith("//")).join("").split(",")
        .map(value => value.trim()).filter(Boolean);
    assert.equal(values.length, 4096);
    assert.ok(values.every(value => /^0x[0-9a-f]{2}$/.test(value)));
    const bytes = values.map(value => parseInt(value, 16));
    const pixel = (x, y) => bytes.slice((y * 32 + x) * 4, (y * 32 + x) * 4 + 4);
    assert.equal(pixel(0, 0)[3], 0);
    assert.equal(pixel(16, 16)[3], 255);
    // Straight alpha: on the bright ring's soft edge a colour channel exceeds
    // the pixel's alpha, which premultiplied colour never does.
    const edge = bytes.findIndex((value, index) => index % 4 === 3 && value > 0 && value < 128);
    assert.ok(edge > 0, "the round edge has partly transparent pixels");
    assert.ok(Math.max(...bytes.slice(edge - 3, edge)) > bytes[edge], "colour is not premultiplied by alpha");
});

test("a theme's shade lays its colour over the picture, then changes saturation and brightness", () => {
    // [pixel, theme, expected]: grey keeps its hue under saturate; brightness clamps at white.
    const cases = [
        [[100, 100, 100, 255], { shade: [0, 0, 0, 0], saturate: 0.5, brightness: 1 }, [100, 100, 100, 255]],
        [[255, 0, 0, 255], { shade: [0, 0, 0, 0], saturate: 0, brightness: 1 }, [54, 54, 54, 255]],
        [[200, 200, 200, 255], { shade: [0, 0, 0, 0], saturate: 1, brightness: 1.5 }, [255, 255, 255, 255]],
        [[0, 0, 0, 128], { shade: [200, 100, 50, 0.5], saturate: 1, brightness: 0.5 }, [50, 25, 13, 128]],
    ];
    for (const [pixel, theme, expected] of cases)
        assert.deepEqual([...shadeBackground(Buffer.from(pixel), theme)], expected, JSON.stringify([pixel, theme]));
});

test("a panel's backdrop is the picture over the base colour, shrunk and blurred without losing light", () => {
    const width = 200, height = 100, shrink = 10;
    const picture = fill => {
        const pixels = Buffer.alloc(width * height * 4);
        for (let y = 0; y < height; ++y)
            for (let x = 0; x < width; ++x)
                pixels.set([...fill(x, y), 255], (y * width + x) * 4);
        return { width, height, pixels };
    };
    const at = (image, x, y) => [...image.pixels.subarray((y * image.width + x) * 4, (y * image.width + x) * 4 + 3)];
    const mean = image => {
        let sum = 0;
        for (let i = 0; i < image.pixels.length; i += 4)
            sum += image.pixels[i];
        return sum / (image.width * image.height);
    };

    // A flat picture stays flat, mixed with the base at the backdrop's opacity, edges included.
    const flat = panelBackdrop(picture(() => [200, 100, 0]), { base: [0, 100, 200], opacity: 0.5 }, { shrink, blur: 40 });
    assert.deepEqual([flat.width, flat.height], [20, 10]);
    for (const [x, y] of [[0, 0], [19, 9], [10, 5]])
        assert.deepEqual(at(flat, x, y), [100, 100, 100], `at ${x}, ${y}`);

    // A bright stripe spreads to its neighbours and fades with distance, keeping its light.
    const stripe = picture(x => (x >= 100 && x < 110 ? [250, 250, 250] : [0, 0, 0]));
    const blurred = panelBackdrop(stripe, { base: [0, 0, 0], opacity: 1 }, { shrink, blur: 30 });
    const row = Array.from({ length: 20 }, (_, x) => at(blurred, x, 5)[0]);
    assert.ok(row[10] < 250 && row[10] > 0, `peak ${row[10]}`);
    assert.ok(row[10] > row[12] && row[12] > row[14] && row[8] > row[6], row.join(" "));
    assert.ok(Math.abs(mean(blurred) - mean(stripe)) < 1, `${mean(blurred)} vs ${mean(stripe)}`);
});

test("the PNG writer keeps every pixel through all row filters", () => {
    const width = 37, height = 23, random = seededRandom(7);
    const pixels = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const i = (y * width + x) * 4;
            // Smooth ramps (favouring the predicting filters), noise and clear areas.
            const noisy = y % 5 === 0;
            pixels[i] = noisy ? Math.floor(random() * 256) : x * 7;
            pixels[i + 1] = noisy ? Math.floor(random() * 256) : y * 11;
            pixels[i + 2] = (x * y) & 0xff;
            pixels[i + 3] = x < 3 ? 0 : noisy ? Math.floor(random() * 256) : 255;
        }
    }
    const image = readPng(encodePng(width, height, pixels));
    assert.deepEqual([image.width, image.height, image.colorType], [width, height, 6]);
    assert.ok(image.pixels.equals(pixels));
});
