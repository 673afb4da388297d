// Colours of each case finish. Every finish names the same parts so that the
// drawing code never asks which finish it is drawing.

const darkTray = {
    tray: ["#2b2e35", "#1d1f24"], trayEdge: "#3d414a", trayHighlight: "#4a4f59",
    vent: "#0c0d10", ventStyle: "slots",
    latch: ["#3a3e47", "#25282e"], latchEdge: "#4d525d", latchGroove: "#15171b",
};

export const finishes = {
    plus: {
        front: ["#2b2e35", "#17191d"], top: ["#4a4e57", "#2e3137"], side: ["#1f2126", "#121316"],
        edge: "#474b54", frameWidth: 0, frame: null,
        cage: "#0a0b0d", label: "#8d96a6", accent: null,
        ...darkTray,
    },
    value: {
        front: ["#5a5e66", "#3c3f45"], top: ["#74787f", "#55585e"], side: ["#3f4248", "#2a2c30"],
        edge: "#777b83", frameWidth: 0, frame: null,
        cage: "#1b1c20", label: "#c9cfd8", accent: null,
        ...darkTray,
        tray: ["#34373d", "#25272b"], trayEdge: "#4b4f57", ventStyle: "dots",
    },
    j: {
        front: ["#fbfbfc", "#e3e6ea"], top: ["#ffffff", "#eef0f3"], side: ["#d9dce1", "#bfc3c9"],
        edge: "#ffffff", frameWidth: 0, frame: null,
        cage: "#c7ccd3", label: "#7a8290", accent: null,
        tray: ["#f1f3f5", "#dde1e6"], trayEdge: "#c3c8cf", trayHighlight: "#ffffff",
        vent: "#b3b9c2", ventStyle: "dots",
        latch: ["#ffffff", "#e5e8ec"], latchEdge: "#c6cbd2", latchGroove: "#aab0b9",
    },
    play: {
        front: ["#d9dce0", "#aeb3ba"], top: ["#eceef0", "#c8ccd1"], side: ["#a3a8af", "#82878e"],
        edge: "#f4f5f7", frameWidth: 0, frame: null,
        cage: "#2a2c31", label: "#4d535d", accent: null,
        ...darkTray,
        latch: ["#c3c7cd", "#9ca1a8"], latchEdge: "#d9dce0", latchGroove: "#6d727a",
    },
    xs: {
        front: ["#20242c", "#0f1115"], top: ["#4b515c", "#2b3038"], side: ["#1b1e24", "#0d0f12"],
        edge: "#5b6371", frameWidth: 2.2, frame: ["#9aa5b5", "#4f5764", "#7d8898"],
        cage: "#07080a", label: "#b4becd", accent: "#2d9cff",
        ...darkTray,
        tray: ["#2a2f38", "#1a1d23"], ventStyle: "honeycomb",
        latch: ["#c2cad6", "#7f8896"], latchEdge: "#dde3ec", latchGroove: "#4c5360",
    },
    surveillance: {
        front: ["#2a2c31", "#141518"], top: ["#4a4c52", "#2d2f34"], side: ["#1e1f23", "#111215"],
        edge: "#474a50", frameWidth: 0, frame: null,
        cage: "#0a0b0c", label: "#ff9a3c", accent: "#ff7a1a",
        ...darkTray,
    },
};

export const leds = {
    status: "#3ee07f",
    disk: "#3ee07f",
    network: "#36b7ff",
    power: "#3aa6ff",
    alert: "#ffab2e",
    off: "#3a3d44",
};
