// The page's side: takes the files the user chooses or drops, has the worker run the tool on
// them with the command line each view needs, and shows what it printed. Every text from a file
// or from the tool reaches the page as text (textContent) or inside a sandboxed frame that runs
// no script; nothing is fetched and nothing leaves the page.
"use strict";

(() => {
    const byId = (id) => document.getElementById(id);

    // What each exit status of a dump means, in the words of the tool's manual.
    const dumpStatusWords = {
        0: "the whole report was printed",
        1: "no report: the file cannot be read, or it is not a PCG file",
        2: "the command line is wrong",
        3: "the report was printed, but a listing it shows ended early: its section was cut short or could not be reached",
        4: "the report was printed and is complete, but a program asked for is not in the file",
    };
    // What each exit status of a comparison means, as diff's statuses do.
    const diffStatusWords = {
        0: "the two files hold the same bytes",
        1: "the files differ",
        2: "trouble: a file cannot be read or is not a PCG file",
    };

    // The views: the options that make each one's form, the type and extension of its saved
    // file, and whether its bytes are UTF-8 throughout (the report and the comparison carry the
    // file's own 8-bit names as they stand).
    const views = {
        page: { option: ["--html"], type: "text/html", extension: ".html", utf8: true },
        report: { option: [], type: "text/plain", extension: ".txt", utf8: false },
        json: { option: ["--json"], type: "application/json", extension: ".json", utf8: true },
        diff: { option: ["--diff"], type: "text/plain", extension: ".diff", utf8: false },
    };

    // A text view shows at most this many bytes of its output until the user asks for the
    // whole: a browser lays out a text of several megabytes for seconds, and the saved file is
    // whole in any case. The page, which its frame lays out in a process of its own, shows up
    // to more.
    const shownBytes = 1 << 20;
    const shownPageBytes = 16 << 20;

    // The run's files and choices.
    const state = {
        main: null, // { name, bytes }: the file shown
        other: null, // { name, bytes }: the file it is compared with, or null
        programs: [], // [{ label, name }]: the program records of the main file, in its order
        listed: null, // the main file whose programs are listed, once the list is asked for
        chosen: new Set(), // the labels chosen, when only some programs show
        some: false, // only the chosen programs show
        round: 0, // counts the changes, so that the answers to an older one are dropped
    };

    // view -> { answer, size, rendered, whole }: each view's latest output and how much of it
    // the page shows.
    const outputs = {};

    // ---- The worker -------------------------------------------------------------------------

    let worker = null;
    let nextRequest = 1;
    const waiting = new Map(); // request id -> the function that takes its answer

    // Starts the worker from the text of the function that the tool's script defines: a
    // worker from a Blob of the page's own script needs no fetch, which a page opened from
    // disk may not make.
    function startWorker() {
        const source = "(" + pcgdumpWorker.toString() + ")();\n";
        worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        worker.onmessage = (event) => {
            const answer = event.data;
            const take = waiting.get(answer.id);
            waiting.delete(answer.id);
            if (take) take(answer);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            showState("The tool could not start in this browser: " + event.message, true);
        };
    }

    // Runs the tool with a command line on files ({ path, bytes }) and answers its status, its
    // standard output and standard error (lists of byte chunks), and the time it took; with
    // programs, also the program records of the JSON document it printed.
    // pageMs is the time from the request to the answer in the page's hands.
    function runTool(args, files, programs) {
        return new Promise((resolve, reject) => {
            const id = nextRequest++;
            const asked = performance.now();
            waiting.set(id, (answer) => {
                answer.pageMs = performance.now() - asked;
                if (answer.failure) reject(new Error(answer.failure));
                else resolve(answer);
            });
            worker.postMessage({ id, args, files, programs: Boolean(programs) });
        });
    }

    // ---- Bytes and texts ----------------------------------------------------------------------

    const utf8 = new TextDecoder("utf-8", { fatal: true });
    const utf8Lenient = new TextDecoder("utf-8");
    const latin1 = new TextDecoder("windows-1252");

    // Answers the bytes as text: UTF-8 where they are, else the keyboard's 8-bit characters.
    function textOf(bytes, isUtf8) {
        if (isUtf8) return utf8Lenient.decode(bytes);
        try {
            return utf8.decode(bytes);
        } catch (e) {
            return latin1.decode(bytes);
        }
    }

    // Answers the size of a list of chunks.
    function sizeOf(chunks) {
        return chunks.reduce((size, chunk) => size + chunk.length, 0);
    }

    // Answers the first bytes of a list of chunks, at most limit of them and then only up to the
    // end of a line, so that no line or character shows cut.
    function headOf(chunks, limit) {
        const size = Math.min(sizeOf(chunks), limit);
        const head = new Uint8Array(size);
        let at = 0;
        for (const chunk of chunks) {
            if (at === size) break;
            const part = chunk.subarray(0, size - at);
            head.set(part, at);
            at += part.length;
        }
        if (size === limit) {
            const end = head.lastIndexOf(10);
            if (end >= 0) return head.subarray(0, end + 1);
        }
        return head;
    }

    // Answers a size in the units a person reads.
    function sizeText(bytes) {
        if (bytes < 1024) return bytes + " bytes";
        if (bytes < 1 << 20) return (bytes / 1024).toFixed(1) + " KiB";
        return (bytes / (1 << 20)).toFixed(1) + " MiB";
    }

    // Answers the path a file gets on the tool's command line: its name, as a user would type
    // it in the file's folder; a file named "-" would be standard input, so it is "./-".
    function pathOf(name) {
        return name === "-" ? "./-" : name;
    }

    // Answers a file's name without ".pcg", for the names of what is saved from it.
    function stem(name) {
        return name.replace(/\.pcg$/i, "");
    }

    // Answers a command line as a user would type it, each argument quoted where the shell
    // would take it apart.
    function commandText(args) {
        const quoted = args.map((arg) => (/^[A-Za-z0-9_.\/=:+-]+$/.test(arg) ? arg : "'" + arg.replace(/'/g, "'\\''") + "'"));
        return "pcgdump " + quoted.join(" ");
    }

    // ---- Showing --------------------------------------------------------------------------------

    // Shows a sentence in the state line; trouble shows as such.
    function showState(text, trouble) {
        const line = byId("state");
        line.textContent = text;
        line.classList.toggle("trouble", Boolean(trouble));
    }

    // Shows what the tool said on standard error, or nothing.
    function showMessages(text) {
        const box = byId("messages");
        box.textContent = text;
        box.hidden = text === "";
    }

    const savedUrls = {}; // view -> the object URL its save link holds

    // Takes one view's output: offers it for saving at once, and shows it when its tab is open.
    function takeOutput(view, args, answer, savedStem) {
        const kind = views[view];
        const size = sizeOf(answer.stdout);
        outputs[view] = { answer, size, rendered: false, whole: size <= shownLimit(view) };
        const link = byId("save-" + view);
        if (savedUrls[view]) URL.revokeObjectURL(savedUrls[view]);
        savedUrls[view] = URL.createObjectURL(new Blob(answer.stdout, { type: kind.type }));
        link.href = savedUrls[view];
        link.download = savedStem + kind.extension;
        link.hidden = size === 0;
        byId("command-" + view).textContent = commandText(args) + "  \u2192  status " + answer.status;
        renderView(view);
    }

    // Answers how much of a view's output shows until the whole is asked for.
    function shownLimit(view) {
        return view === "page" ? shownPageBytes : shownBytes;
    }

    // Puts a view's output into the page, when its tab is open and it is not there yet.
    function renderView(view) {
        const output = outputs[view];
        if (!output || output.rendered || byId("view-" + view).hidden) return;
        output.rendered = true;
        const bytes = headOf(output.answer.stdout, output.whole ? Infinity : shownLimit(view));
        const text = textOf(bytes, views[view].utf8);
        if (view === "page") {
            // The frame lays the tool's page out in a process of its own, after this returns;
            // until it has, that process answers no input, so say when it is done.
            document.body.dataset.frame = "loading";
            byId("page-frame").srcdoc = text;
        }
        else byId(view).textContent = text;
        const note = byId("part-" + view);
        note.hidden = output.whole;
        if (!output.whole)
            byId("part-text-" + view).textContent = "Shown: the first " + sizeText(bytes.length) + " of " + sizeText(output.size) + ".";
    }

    // Shows the whole of a view's output, however long it takes.
    function showWhole(view) {
        outputs[view].whole = true;
        outputs[view].rendered = false;
        renderView(view);
    }

    // Lists the programs of the main file as choices.
    function showPrograms() {
        const list = byId("program-list");
        list.replaceChildren(list.querySelector("legend"));
        const seen = new Set();
        for (const program of state.programs) {
            if (seen.has(program.label)) continue; // a label chooses every record that carries it
            seen.add(program.label);
            const label = document.createElement("label");
            const box = document.createElement("input");
            box.type = "checkbox";
            box.value = program.label;
            box.checked = state.chosen.has(program.label);
            const number = document.createElement("span");
            number.className = "num";
            number.textContent = program.label;
            const name = document.createElement("span");
            name.className = "name";
            name.textContent = program.name;
            label.append(box, number, name);
            list.append(label);
        }
        list.disabled = seen.size === 0;
        byId("choose").hidden = state.main === null;
        showChosen();
    }

    // Says in the summary line which programs show.
    function showChosen() {
        const labels = selectionArgs().filter((arg) => arg !== "--program");
        byId("chosen").textContent = labels.length === 0 ? "every listing and every program" : labels.join(", ");
    }

    // Says in words what the runs came to: the report's status, the comparison's, and what
    // the tool said on standard error.
    function showOutcome(report, diff) {
        const main = state.main;
        let text = main.name + ": " + main.bytes.byteLength.toLocaleString("en") + " bytes. Exit status " +
            report.status + ": " + (dumpStatusWords[report.status] || "unknown") + ".";
        let messages = textOf(headOf(report.stderr, Infinity), false);
        if (diff) {
            text += " Compared with " + state.other.name + ": exit status " + diff.status + ", " +
                (diffStatusWords[diff.status] || "unknown") + ".";
            messages += textOf(headOf(diff.stderr, Infinity), false);
        }
        showState(text, report.status === 1 || (diff !== null && diff.status === 2));
        showMessages(messages);
    }

    // ---- Running --------------------------------------------------------------------------------

    // Answers the options that narrow every form to the chosen programs, in the file's order.
    function selectionArgs() {
        if (!state.some) return [];
        const args = [];
        for (const program of state.programs)
            if (state.chosen.has(program.label) && !args.includes(program.label)) args.push("--program", program.label);
        return args;
    }

    // Runs every view for the files as they now stand and shows each as it comes: the report
    // first, then the JSON document, the page and the comparison.
    async function refresh() {
        if (state.main === null) return;
        const round = ++state.round;
        const main = state.main;
        const path = pathOf(main.name);
        const files = [{ path, bytes: main.bytes }];
        const selection = selectionArgs();
        showChosen();
        document.body.dataset.busy = "true";
        showState("Reading " + main.name + "\u2026");
        byId("views").hidden = false;
        let report = null;
        for (const view of ["report", "json", "page"]) {
            const args = [...views[view].option, ...selection, "--", path];
            const answer = await runTool(args, files, false);
            if (round !== state.round) return;
            takeOutput(view, args, answer, stem(main.name));
            if (view === "report") {
                report = answer;
                // The times of the report, for the benchmark: until it is in the page's hands,
                // of the run in the worker, and of main alone.
                document.body.dataset.reportMs = String(answer.pageMs);
                document.body.dataset.reportRunMs = String(answer.ms);
                document.body.dataset.reportMainMs = String(answer.mainMs);
                showOutcome(report, null);
            }
        }
        let diff = null;
        if (state.other !== null) {
            const other = state.other;
            // Two files of one name are told apart as a user would keep them: in two folders.
            const same = other.name === main.name;
            const oldPath = same ? "old/" + main.name : path;
            const newPath = same ? "new/" + other.name : pathOf(other.name);
            const args = ["--diff", ...selection, "--", oldPath, newPath];
            diff = await runTool(args, [{ path: oldPath, bytes: main.bytes }, { path: newPath, bytes: other.bytes }], false);
            if (round !== state.round) return;
            takeOutput("diff", args, diff, stem(main.name) + "-" + stem(other.name));
        }
        byId("tab-diff").hidden = state.other === null;
        if (state.other === null && currentTab() === "diff") selectTab("page");
        showOutcome(report, diff);
        document.body.dataset.busy = "false";
        document.body.dataset.round = String(round);
    }

    // Lists the programs of the main file to choose from, once the user opens the choice: the
    // list comes from the file's whole JSON document, which the worker reads.
    async function listPrograms() {
        const main = state.main;
        if (main === null || state.listed === main || !byId("choose").open) return;
        state.listed = main;
        const answer = await runTool(["--json", "--", pathOf(main.name)], [{ path: pathOf(main.name), bytes: main.bytes }], true);
        if (state.main !== main) return;
        state.programs = answer.programs;
        showPrograms();
    }

    // Runs refresh, and says so on the page should the tool itself fail.
    function update() {
        refresh().catch((e) => {
            document.body.dataset.busy = "false";
            showState("The tool failed: " + e.message, true);
        });
    }

    // ---- Choosing files and programs --------------------------------------------------------

    // Reads a chosen or dropped file into memory: the page keeps its bytes, never its path.
    async function readFile(file) {
        return { name: file.name, bytes: await file.arrayBuffer() };
    }

    // Answers the demo file, which the tool's script carries.
    function demoFile() {
        return new Promise((resolve) => {
            const id = nextRequest++;
            waiting.set(id, (answer) => resolve({ name: "demo.pcg", bytes: answer.demo }));
            worker.postMessage({ id, demo: true });
        });
    }

    // Takes the file to show, read already; its programs are all shown until some are chosen.
    function takeMainFile(main) {
        state.main = main;
        state.programs = [];
        state.listed = null;
        state.chosen.clear();
        state.some = false;
        byId("all-programs").checked = true;
        showPrograms();
        update();
        listPrograms().catch((e) => showState("The tool failed: " + e.message, true));
    }

    // Takes a chosen or dropped file to show.
    async function takeMain(file) {
        takeMainFile(await readFile(file));
    }

    // Takes the file to compare the shown one with, or none.
    async function takeOther(file) {
        state.other = file === null ? null : await readFile(file);
        byId("forget-other").hidden = state.other === null;
        if (state.other !== null) selectTab("diff");
        update();
    }

    byId("file").addEventListener("change", (event) => {
        const file = event.target.files[0];
        if (file) takeMain(file);
    });
    byId("other").addEventListener("change", (event) => {
        const file = event.target.files[0];
        if (file) takeOther(file);
    });
    byId("demo").addEventListener("click", async () => takeMainFile(await demoFile()));
    byId("forget-other").addEventListener("click", () => {
        byId("other").value = "";
        takeOther(null);
    });

    // A file dropped anywhere on the page is the one to show; of two, the second is the one
    // to compare it with.
    const drop = byId("drop");
    document.addEventListener("dragover", (event) => {
        event.preventDefault();
        drop.classList.add("over");
    });
    document.addEventListener("dragleave", () => drop.classList.remove("over"));
    document.addEventListener("drop", async (event) => {
        event.preventDefault();
        drop.classList.remove("over");
        const dropped = [...event.dataTransfer.files];
        if (dropped.length === 0) return;
        if (dropped.length >= 2) {
            state.other = await readFile(dropped[1]);
            byId("forget-other").hidden = false;
            selectTab("diff");
        }
        takeMain(dropped[0]);
    });

    byId("choose").addEventListener("toggle", () => {
        listPrograms().catch((e) => showState("The tool failed: " + e.message, true));
    });
    byId("program-list").addEventListener("change", (event) => {
        const box = event.target;
        if (box.checked) state.chosen.add(box.value);
        else state.chosen.delete(box.value);
        state.some = state.chosen.size > 0;
        byId(state.some ? "some-programs" : "all-programs").checked = true;
        update();
    });
    for (const id of ["all-programs", "some-programs"]) {
        byId(id).addEventListener("change", () => {
            state.some = byId("some-programs").checked && state.chosen.size > 0;
            if (!state.some) byId("all-programs").checked = true;
            update();
        });
    }

    // ---- Tabs -----------------------------------------------------------------------------------

    // Answers the view whose tab is open.
    function currentTab() {
        return document.querySelector('[role="tab"][aria-selected="true"]').id.slice(4);
    }

    // Opens a view's tab, and shows its output if it is not shown yet.
    function selectTab(view) {
        for (const tab of document.querySelectorAll('[role="tab"]')) {
            const chosen = tab.id === "tab-" + view;
            tab.setAttribute("aria-selected", String(chosen));
            tab.tabIndex = chosen ? 0 : -1;
            byId(tab.getAttribute("aria-controls")).hidden = !chosen;
        }
        renderView(view);
    }

    byId("page-frame").addEventListener("load", () => { document.body.dataset.frame = "loaded"; });

    for (const tab of document.querySelectorAll('[role="tab"]'))
        tab.addEventListener("click", () => selectTab(tab.id.slice(4)));
    for (const view of Object.keys(views))
        byId("whole-" + view).addEventListener("click", () => showWhole(view));

    // ---- Back to a file -----------------------------------------------------------------------

    // Turns an edited JSON document back into a PCG file with the tool's -r (--revert) and
    // offers the file for saving. The section shows only where the tool's usage text names
    // --revert: a tool built without it leaves the page as it is.
    async function revertDocument(file) {
        const name = file.name;
        const path = pathOf(name);
        const args = ["-r", "--", path];
        const answer = await runTool(args, [{ path, bytes: await file.arrayBuffer() }], false);
        const link = byId("save-revert");
        if (savedUrls.revert) URL.revokeObjectURL(savedUrls.revert);
        savedUrls.revert = URL.createObjectURL(new Blob(answer.stdout, { type: "application/octet-stream" }));
        link.href = savedUrls.revert;
        link.download = name.replace(/\.json$/i, "") + ".pcg";
        link.hidden = answer.status !== 0;
        byId("command-revert").textContent = commandText(args) + "  \u2192  status " + answer.status;
        const messages = byId("revert-messages");
        messages.textContent = textOf(headOf(answer.stderr, Infinity), false);
        messages.hidden = messages.textContent === "";
    }

    byId("document").addEventListener("change", (event) => {
        const file = event.target.files[0];
        if (file) revertDocument(file).catch((e) => showState("The tool failed: " + e.message, true));
    });

    // ---- Start ----------------------------------------------------------------------------------

    startWorker();
    runTool(["--version"], [], false).then((answer) => {
        byId("version").textContent = textOf(headOf(answer.stdout, Infinity), true).trim() +
            ", compiled to WebAssembly, running in this page.";
        if (state.main === null) showState("Choose a PCG file, or drop one on this page.");
        return runTool(["--help"], [], false);
    }).then((answer) => {
        byId("revert").hidden = !textOf(headOf(answer.stdout, Infinity), true).includes("--revert");
        document.body.dataset.tool = "ready";
    }).catch((e) => showState("The tool could not start in this browser: " + e.message, true));
})();
