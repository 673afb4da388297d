// The 44 NAS models that the page has a picture for, and what each drawing
// needs to know about a model: its bays, the form of its case and its finish.

export const models = [
    "DS118", "DS124", "DS218", "DS218plus", "DS220j", "DS220plus", "DS223", "DS223j",
    "DS225plus", "DS416play", "DS418", "DS418play", "DS420j", "DS420plus", "DS423",
    "DS425plus", "DS620slim", "DS718plus", "DS720plus", "DS723plus", "DS725plus",
    "DS916plus", "DS918plus", "DS920plus", "DS923plus", "DS925plus", "DS1019plus",
    "DS1517", "DS1520plus", "DS1522plus", "DS1525plus", "DS1618plus", "DS1621plus",
    "DS1817", "DS1819plus", "DS1821plus", "DS1823xsplus", "DS1825plus", "DS2422plus",
    "DS3018xs", "DS3617xs", "DS3617xsII", "DS3622xsplus", "DVA1622",
];

// Bays by series: three-digit models by their first digit, four-digit ones by
// their first two.
const baysBySeries = {
    "1": 1, "2": 2, "4": 4, "6": 6, "7": 2, "9": 4,
    "10": 5, "15": 5, "16": 6, "18": 8, "24": 12, "30": 6, "36": 12,
};

// Case sizes in millimetres (width, height, depth) by form and bay count.
const caseSizes = {
    "desktop-1": [71, 166, 224],
    "desktop-2": [108, 166, 232],
    "desktop-4": [199, 166, 223],
    "desktop-5": [248, 157, 233],
    "desktop-6": [282, 166, 243],
    "desktop-8": [343, 166, 243],
    "tower-12": [300, 270, 340],
    "slim-6": [150, 112, 162],
    "surveillance-2": [108, 166, 232],
};

export function describeModel(name) {
    const match = /^(DS|DVA)(\d+)(.*)$/.exec(name);
    if (!match)
        throw new Error(`not a model name: ${name}`);
    const [, line, digits, suffix] = match;
    const series = digits.length === 3 ? digits[0] : digits.slice(0, 2);
    const bays = line === "DVA" ? 2 : baysBySeries[series];
    if (!bays)
        throw new Error(`unknown series of ${name}`);

    let form = "desktop";
    if (line === "DVA")
        form = "surveillance";
    else if (suffix === "slim")
        form = "slim";
    else if (bays === 12)
        form = "tower";

    let finish = "value";
    if (line === "DVA")
        finish = "surveillance";
    else if (suffix.startsWith("xs"))
        finish = "xs";
    else if (suffix === "plus")
        finish = "plus";
    else if (suffix === "j")
        finish = "j";
    else if (suffix === "play")
        finish = "play";
    else if (suffix === "slim")
        finish = "plus";

    // The last two digits give the model year, which sets the tray pattern of
    // the plus line, so that its generations can be told apart.
    const year = Number(digits.slice(-2));
    const [width, height, depth] = caseSizes[`${form}-${bays}`];
    return { name, bays, form, finish, year, width, height, depth };
}

// Picture size: the width grows with the bay count from 295 pixels for one bay
// to 737 for twelve; the small slim box takes the width of three bays.
export function pictureSize(model) {
    const widthBays = model.form === "slim" ? 3 : model.bays;
    const width = Math.round(295 + (widthBays - 1) * (737 - 295) / 11);
    const height = model.form === "tower" ? 400 : model.form === "slim" ? 368 : 384;
    return { width, height };
}
