// Writes codes.tsv: CSS colour codes with the 8-bit sRGB colour CSS shows for
// each (gamut mapped the CSS way) and whether the code is outside sRGB, as
// colorjs.io, by the editors of CSS Color, computes them. tst_codereader
// reads the table; only regenerating it needs node:
//
//   npm install colorjs.io && node tests/cssreference/generate.mjs > tests/cssreference/codes.tsv
import Color from "colorjs.io";

// A fixed pseudo-random sequence, so that the table only changes on purpose.
let seed = 0x2f6b3c1d;
function random() {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const between = (least, most) => least + (most - least) * random();
const pick = list => list[Math.floor(random() * list.length)];
const fixed = (number, decimals) => String(Number(number.toFixed(decimals)));

function hue() {
    const degrees = between(-400, 800);
    switch (pick(["", "deg", "rad", "grad", "turn"])) {
    case "deg": return fixed(degrees, 2) + "deg";
    case "rad": return fixed(degrees * Math.PI / 180, 4) + "rad";
    case "grad": return fixed(degrees / 0.9, 2) + "grad";
    case "turn": return fixed(degrees / 360, 4) + "turn";
    default: return fixed(degrees, 2);
    }
}
// A number, or the same share of what 100% stands for as a percentage.
function either(number, hundredPercent, decimals) {
    return random() < 0.3 ? fixed(number / hundredPercent * 100, 2) + "%" : fixed(number, decimals);
}
const alpha = () => pick(["", "", " / 0.5", " / 50%", " / none", " / 1.5", " / -1"]);

const spaces = ["srgb", "srgb-linear", "display-p3", "a98-rgb", "prophoto-rgb", "rec2020",
    "xyz", "xyz-d50", "xyz-d65"];
const makers = [
    () => `lab(${either(between(0, 100), 100, 2)} ${either(between(-160, 160), 125, 2)} ${either(between(-160, 160), 125, 2)}${alpha()})`,
    () => `lch(${either(between(0, 100), 100, 2)} ${either(between(0, 180), 150, 2)} ${hue()}${alpha()})`,
    () => `oklab(${either(between(0, 1), 1, 4)} ${either(between(-0.45, 0.45), 0.4, 4)} ${either(between(-0.45, 0.45), 0.4, 4)}${alpha()})`,
    () => `oklch(${either(between(0, 1), 1, 4)} ${either(between(0, 0.45), 0.4, 4)} ${hue()}${alpha()})`,
    () => `hwb(${hue()} ${fixed(between(0, 70), 2)}% ${fixed(between(0, 70), 2)}%${alpha()})`,
    () => `color(${pick(spaces)} ${either(between(-0.1, 1.1), 1, 4)} ${either(between(-0.1, 1.1), 1, 4)} ${either(between(-0.1, 1.1), 1, 4)}${alpha()})`,
];

// Cases worth a row of their own.
const chosen = [
    "lab(29.2345% 39.3825 20.0664)", "lab(52.2345 40.1645 59.9971 / 0.5)", "lab(50% -100% 100%)",
    "lab(none 20 30)", "lab(60 none none)", "lch(52.2345% 72.2 56.2)", "lch(29.2345 44.2 27)",
    "lch(50 0 0)", "lch(50 20 none)", "lch(60 150% 90deg)", "lch(90 100 0.25turn)",
    "oklab(40.101% 0.1147 0.0453)", "oklab(0.59686 0.1009 0.1192)", "oklab(0.65 100% -50%)",
    "oklch(40.101% 0.12332 21.555)", "oklch(0.59686 0.15619 49.7694)", "oklch(0.7 0.4 145)",
    "oklch(0.7 100% 2.5rad)", "oklch(0.5 0.2 400grad)", "oklch(0.9 0.3 -0.25turn)",
    "oklch(0.628 0.2577 29.23)", "oklch(0.5 none 100)", "oklch(none 0.1 100)",
    "hwb(30 20% 10%)", "hwb(120 60% 60%)", "hwb(none 0% 0%)", "hwb(0.5turn 10% 20% / 0.3)",
    "color(srgb 1 0.5 0)", "color(srgb 100% 50% 0%)", "color(srgb 1.2 0.5 -0.1)",
    "color(srgb-linear 0.2 0.5 0.8)", "color(display-p3 1 0 0)", "color(display-p3 0 1 0)",
    "color(display-p3 0.3 0.6 0.9)", "color(a98-rgb 0 1 0)", "color(a98-rgb 0.4 0.5 0.6)",
    "color(prophoto-rgb 0.4 0.5 0.6)", "color(prophoto-rgb 0.01 0.02 0.03)",
    "color(prophoto-rgb 0.02 0.02 0.02)",
    "color(rec2020 0.4 0.5 0.6)", "color(rec2020 1 0 0)", "color(xyz 0.2 0.3 0.4)",
    "color(xyz-d50 0.2 0.3 0.4)", "color(xyz-d65 0.9505 1 1.089)", "color(srgb none 0.5 1)",
    "color(display-p3 1 1 1 / 50%)", "color(xyz-d50 2 2 2)", "color(xyz 0 0 0)",
];

function channels(color) {
    return color.to("srgb").coords.map(value => value * 255);
}
const nearHalf = value => Math.abs(value - Math.floor(value) - 0.5) < 0.05;

const rows = [];
function add(code) {
    const color = new Color(code);
    const origin = channels(color);
    const shown = channels(color.clone().toGamut({ space: "srgb", method: "css" }));
    if (shown.some(nearHalf) || origin.some(nearHalf))
        return;
    const outside = origin.some(value => Math.floor(value + 0.5) < 0 || Math.floor(value + 0.5) > 255);
    const rgb = shown.map(value => Math.min(255, Math.max(0, Math.floor(value + 0.5))));
    rows.push(`${code}\t${rgb.join(" ")}\t${outside ? "outside" : "inside"}`);
}
chosen.forEach(add);
for (const make of makers) {
    for (let i = 0; i < 60; ++i)
        add(make());
}
console.log("# code\tred green blue\tinside or outside sRGB");
console.log(rows.join("\n"));
