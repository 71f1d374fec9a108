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

    // A text view keeps and shows at most this many bytes of its output: a browser lays out a
    // text of several megabytes for seconds, and a large file's outputs run to gigabytes; the
    // whole is made into a file to save when the user asks. The page, which its frame lays out
    // in a process of its own, shows up to more.
    const shownBytes = 1 << 20;
    const shownPageBytes = 4 << 20;
    // The largest JSON document the list of programs is read from.
    const listedDocumentBytes = 64 << 20;

    // The run's files and choices.
    const state = {
        main: null, // { name, bytes }: the file shown
        report: null, // the answer of the report of the file as it now stands
        diff: null, // and of the comparison, where there is one
        noReport: false, // the file has no report: it is no PCG file, or it cannot be read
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
            const asker = waiting.get(answer.id);
            if (!asker) return;
            if (answer.progress !== undefined) {
                if (asker.progress) asker.progress(answer.progress);
                return;
            }
            if (answer.chunk !== undefined) {
                if (asker.chunk) asker.chunk(answer.chunk);
                return;
            }
            waiting.delete(answer.id);
            asker.take(answer);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            showState("The tool could not start in this browser: " + event.message, true);
        };
    }

    // Runs the tool with a command line on files ({ path, bytes }) and answers its status, its
    // standard output and standard error (lists of byte chunks), the size of its whole output,
    // and the time it took; with programs, also the program records of the JSON document it
    // printed. keep bounds the bytes of output kept; progress hears how many were written so
    // far; chunk, where given, takes the output's blocks as they fill, before the answer;
    // terminal asks for the output the tool writes to a terminal.
    // pageMs is the time from the request to the answer in the page's hands.
    function runTool(args, files, { programs = false, keep = null, progress = null, chunk = null, terminal = false } = {}) {
        return new Promise((resolve, reject) => {
            const id = nextRequest++;
            const asked = performance.now();
            waiting.set(id, {
                take(answer) {
                    answer.pageMs = performance.now() - asked;
                    if (answer.failure) reject(new Error(answer.failure));
                    else resolve(answer);
                },
                progress,
                chunk,
            });
            worker.postMessage({ id, args, files, programs, keep, stream: chunk !== null, terminal });
        });
    }

    // ---- Bytes and texts ----------------------------------------------------------------------

    const utf8 = new TextDecoder("utf-8", { fatal: true });
    const utf8Lenient = new TextDecoder("utf-8");

    // Answers bytes as the keyboard's 8-bit characters, each byte the character of its value
    // (Latin-1; never windows-1252, which would make 0x80 to 0x9F letters).
    function latin1Of(bytes) {
        let text = "";
        for (let at = 0; at < bytes.length; at += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
        return text;
    }

    // The control characters of a text from a file, but the line feed that ends the tool's
    // lines: a terminal acts on them, and the report shows each as "?" on a terminal, as every
    // view of the page does; and those of a name, which has no lines.
    const controls = /[\u0000-\u0009\u000B-\u001F\u007F-\u009F]/g;
    const nameControls = /[\u0000-\u001F\u007F-\u009F]/g;

    // Answers a text from a file as the page shows it: its control characters as "?".
    function shownText(text) {
        return text.replace(controls, "?");
    }

    // Answers a name from the file as the page shows it: its control characters as "?".
    function shownName(text) {
        return text.replace(nameControls, "?");
    }

    // Answers the bytes as text: UTF-8 where they are, else the keyboard's 8-bit characters.
    function textOf(bytes, isUtf8) {
        if (isUtf8) return utf8Lenient.decode(bytes);
        try {
            return utf8.decode(bytes);
        } catch (e) {
            return latin1Of(bytes);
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

    // Forgets a view's output and empties the view, so that nothing of an earlier file shows
    // or is saved while the next one is made.
    function clearView(view) {
        outputs[view] = null;
        const link = byId("save-" + view);
        if (savedUrls[view]) URL.revokeObjectURL(savedUrls[view]);
        savedUrls[view] = null;
        link.removeAttribute("href");
        link.hidden = true;
        byId("command-" + view).textContent = "";
        byId("part-" + view).hidden = true;
        byId("view-" + view).dataset.made = "false";
        if (view === "page") {
            byId("page-frame").removeAttribute("srcdoc");
            byId("page-frame").hidden = true;
        } else {
            byId(view).textContent = "";
        }
    }

    // Takes one view's output: offers it for saving where it is whole, says where the view shows
    // only its start, and shows it when its tab is open.
    function takeOutput(view, args, answer, savedStem, shown) {
        const kind = views[view];
        const kept = sizeOf(answer.stdout);
        const cut = answer.size > kept;
        outputs[view] = { answer, shown, size: answer.size, cut, rendered: false, args, savedStem };
        const link = byId("save-" + view);
        if (!cut && answer.size > 0) {
            savedUrls[view] = URL.createObjectURL(new Blob(answer.stdout, { type: kind.type }));
            link.href = savedUrls[view];
        }
        link.download = savedStem + kind.extension;
        link.hidden = cut || answer.size === 0;
        byId("command-" + view).textContent = commandText(args) + "  \u2192  status " + answer.status;
        const note = byId("part-" + view);
        note.hidden = !cut;
        byId("whole-" + view).hidden = false;
        if (cut)
            byId("part-text-" + view).textContent = "Cut: the view shows the first " + sizeText(kept) + " of " +
                sizeText(answer.size) + ", all a browser shows at ease.";
        byId("view-" + view).dataset.made = "true";
        renderView(view);
    }

    // Answers how much of a view's output the page keeps and shows.
    function shownLimit(view) {
        return view === "page" ? shownPageBytes : shownBytes;
    }

    // Puts a view's output into the page, when its tab is open and it is not there yet.
    function renderView(view) {
        const output = outputs[view];
        if (!output || output.rendered || byId("view-" + view).hidden) return;
        output.rendered = true;
        if (view === "page") {
            // The frame shows the page from its text, as a document of its own, which runs no
            // script; its links to its own places are written to name the frame's document, so
            // that they move within the frame, from disk as from a server, where a bare "#place"
            // would name this page's address. The frame lays the page out in a process of its
            // own, after this returns; until it has, that process answers no input, so say when
            // it is done.
            const frame = byId("page-frame");
            frame.hidden = output.size === 0;
            if (output.size === 0) return;
            const text = textOf(headOf(output.answer.stdout, Infinity), true);
            document.body.dataset.frame = "loading";
            frame.srcdoc = text.replace(/ href="#/g, ' href="about:srcdoc#');
            return;
        }
        const bytes = headOf(output.shown.stdout, Infinity);
        let text = shownText(textOf(bytes, views[view].utf8));
        if (view === "diff" && output.size === 0 && output.answer.status === 0)
            text = "The two files hold the same bytes: there is no difference to show.";
        byId(view).textContent = text;
    }

    // Makes a view's whole output, however long, into a file to save, and offers it.
    async function saveWhole(view) {
        const output = outputs[view];
        if (!output || !state.main) return;
        const round = state.round;
        byId("whole-" + view).hidden = true;
        const text = byId("part-text-" + view);
        let parts = [];
        let blob = new Blob([], { type: views[view].type });
        // The blocks go into the Blob as they come, a few at a time, so that the page holds no
        // more of them than that: the browser keeps a large Blob on disk.
        const gather = () => {
            blob = new Blob([blob, ...parts], { type: views[view].type });
            parts = [];
        };
        const answer = await runTool(output.args, filesFor(view), {
            progress: (size) => {
                text.textContent = "Making the whole file: " + sizeText(size) + " of " + sizeText(output.size) + "\u2026";
            },
            chunk: (block) => {
                parts.push(block);
                if (parts.length >= 16) gather();
            },
        });
        if (round !== state.round) return;
        parts.push(...answer.stdout);
        gather();
        savedUrls[view] = URL.createObjectURL(blob);
        const link = byId("save-" + view);
        link.href = savedUrls[view];
        link.hidden = false;
        text.textContent = "Cut: the view shows the first " + sizeText(sizeOf(output.answer.stdout)) + " of " +
            sizeText(output.size) + "; the whole is ready to save.";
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
            name.textContent = shownName(program.name);
            label.append(box, number, " ", name);
            list.append(label);
        }
        list.disabled = seen.size === 0;
        // A file without a report has no programs to show.
        byId("choose").hidden = state.main === null || state.noReport;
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
        } else if (state.other !== null) {
            text += " Compared with " + state.other.name + " in the Comparison tab.";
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

    // Answers the paths of the files of a view's run: the shown file's, and for the
    // comparison the other's; two files of one name are told apart as a user would keep them,
    // in two folders.
    function pathsFor(view) {
        const main = state.main;
        if (view !== "diff") return [pathOf(main.name)];
        const other = state.other;
        const same = other.name === main.name;
        return same ? ["old/" + main.name, "new/" + other.name] : [pathOf(main.name), pathOf(other.name)];
    }

    // The keys of the files the worker keeps: a file's bytes cross to the worker once, not for
    // every run, which for a file of 64 MB would cost as much again each time.
    const sentKeys = new Set();

    // Answers a file of a run at a path: its key, and its bytes the first time.
    function fileAt(path, file) {
        if (sentKeys.has(file.key)) return { path, key: file.key };
        sentKeys.add(file.key);
        return { path, key: file.key, bytes: file.bytes };
    }

    // Answers the files of a view's run, at their paths.
    function filesFor(view) {
        const paths = pathsFor(view);
        const files = [fileAt(paths[0], state.main)];
        if (view === "diff") files.push(fileAt(paths[1], state.other));
        return files;
    }

    // Answers the words for what a view's run makes.
    const makingWords = { page: "the page", report: "the report", json: "the JSON document", diff: "the comparison" };

    // Makes one view for the files as they now stand, keeping no more of its output than the
    // view shows, and says how far the run has got while it lasts. Answers the run's answer, or
    // null where a later change made it moot.
    async function makeView(view, round) {
        const main = state.main;
        const args = [...views[view].option, ...selectionArgs(), "--", ...pathsFor(view)];
        const making = "Making " + makingWords[view] + " of " + main.name;
        const progress = (size) => {
            if (round === state.round) showState(making + ": " + sizeText(size) + " so far\u2026");
        };
        // The report shows what a terminal shows, the file's control bytes as "?", a line feed
        // in a name too; the file saved is the tool's output into a file, from a run of its own.
        const shown = view === "report"
            ? await runTool(args, filesFor(view), { keep: shownLimit(view), progress, terminal: true }) : null;
        if (round !== state.round) return null;
        const answer = await runTool(args, filesFor(view), { keep: shownLimit(view), progress: shown ? null : progress });
        if (round !== state.round) return null;
        const savedStem = view === "diff" ? stem(main.name) + "-" + stem(state.other.name) : stem(main.name);
        takeOutput(view, args, answer, savedStem, shown || answer);
        return shown || answer;
    }

    // Makes the view whose tab is open, where it is not made yet.
    async function makeOpenView(round) {
        for (;;) {
            const view = currentTab();
            if (outputs[view] || (view === "diff" && state.other === null)) return;
            const answer = await makeView(view, round);
            if (answer === null) return;
            if (state.report) showOutcome(state.report, state.diff);
        }
    }

    // Runs the report for the files as they now stand, for the state line, then the view whose
    // tab is open and the comparison; the other views are made when their tabs are opened.
    // Until then nothing of an earlier file shows or can be saved.
    async function refresh() {
        if (state.main === null) return;
        const round = ++state.round;
        const main = state.main;
        showChosen();
        document.body.dataset.busy = "true";
        for (const view of Object.keys(views)) clearView(view);
        state.report = null;
        state.diff = null;
        showState("Reading " + main.name + "\u2026");
        showMessages("");
        byId("views").hidden = false;
        byId("tab-diff").hidden = state.other === null;
        if (state.other === null && currentTab() === "diff") selectTab("page");
        const report = await makeView("report", round);
        if (report === null) return;
        // The times of the report, for the benchmark: until it is in the page's hands, of the
        // run in the worker, and of main alone.
        document.body.dataset.reportMs = String(report.pageMs);
        document.body.dataset.reportRunMs = String(report.ms);
        document.body.dataset.reportMainMs = String(report.mainMs);
        state.report = report;
        state.noReport = report.status === 1;
        byId("choose").hidden = state.noReport;
        showOutcome(report, null);
        if (state.other !== null) {
            const diff = await makeView("diff", round);
            if (diff === null) return;
            state.diff = diff;
        }
        await makeOpenView(round);
        if (round !== state.round) return;
        showOutcome(report, state.diff);
        document.body.dataset.busy = "false";
        document.body.dataset.round = String(round);
    }

    // Lists the programs of the main file to choose from, once the user opens the choice: the
    // list comes from the file's whole JSON document, which the worker reads.
    async function listPrograms() {
        const main = state.main;
        if (main === null || state.listed === main || !byId("choose").open) return;
        state.listed = main;
        // The list is read from the document, kept whole up to a size that a file of some
        // thousand programs stays within; a larger file's programs are not listed.
        const answer = await runTool(["--json", "--", pathOf(main.name)], [fileAt(pathOf(main.name), main)],
            { programs: true, keep: listedDocumentBytes });
        if (state.main !== main) return;
        state.programs = answer.programs;
        showPrograms();
        if (answer.size > listedDocumentBytes) {
            const note = document.createElement("p");
            note.textContent = "The file is too large to list its programs here: its JSON document is " +
                sizeText(answer.size) + ". Its report names them, and the command line's --program chooses them.";
            byId("program-list").append(note);
        }
    }

    // Runs refresh, and says so on the page should the tool itself fail.
    function update() {
        refresh().catch((e) => {
            document.body.dataset.busy = "false";
            showState("The tool failed: " + e.message, true);
        });
    }

    // ---- Choosing files and programs --------------------------------------------------------

    // Reads a chosen or dropped file into memory: the page keeps its bytes, never its path,
    // and a key of its own under which the worker keeps the bytes too, once they are sent.
    let nextKey = 1;
    async function readFile(file) {
        return { name: file.name, bytes: await file.arrayBuffer(), key: nextKey++ };
    }

    // Answers the demo file, which the tool's script carries.
    function demoFile() {
        return new Promise((resolve) => {
            const id = nextRequest++;
            waiting.set(id, { take: (answer) => resolve({ name: "demo.pcg", bytes: answer.demo, key: nextKey++ }) });
            worker.postMessage({ id, demo: true });
        });
    }

    // Shows in a file field the file it stands for: a file dropped or the demo is put in the
    // field, so that the field never names another one; next to it, the name taken.
    function showField(id, file, name) {
        const input = byId(id);
        if (file) {
            const chosen = new DataTransfer();
            chosen.items.add(file);
            input.files = chosen.files;
        } else if (file === null) {
            input.value = "";
        }
        byId(id + "-taken").textContent = name ? "Taken: " + name : "";
    }

    // Takes the file to show, read already; its programs are all shown until some are chosen.
    function takeMainFile(main) {
        state.main = main;
        state.programs = [];
        state.listed = null;
        state.chosen.clear();
        state.some = false;
        state.noReport = false;
        byId("all-programs").checked = true;
        showPrograms();
        update();
        listPrograms().catch((e) => showState("The tool failed: " + e.message, true));
    }

    // Takes a chosen or dropped file to show.
    async function takeMain(file, field) {
        const main = await readFile(file);
        showField("file", field, main.name);
        takeMainFile(main);
    }

    // Takes the file to compare the shown one with, or none; until a file to show is taken,
    // says that the comparison waits for one.
    async function takeOther(file, field) {
        state.other = file === null ? null : await readFile(file);
        showField("other", file === null ? null : field, state.other ? state.other.name : "");
        byId("forget-other").hidden = state.other === null;
        if (state.other !== null) selectTab("diff");
        if (state.main === null && state.other !== null)
            showState("To compare with " + state.other.name + ": now choose the file to show, or drop it here.");
        update();
    }

    byId("file").addEventListener("change", (event) => {
        const file = event.target.files[0];
        if (file) takeMain(file, undefined);
    });
    byId("other").addEventListener("change", (event) => {
        const file = event.target.files[0];
        if (file) takeOther(file, undefined);
    });
    byId("demo").addEventListener("click", async () => {
        const demo = await demoFile();
        showField("file", null, demo.name + ", the page's own demo");
        takeMainFile(demo);
    });
    byId("forget-other").addEventListener("click", () => takeOther(null, null));

    // A file dropped anywhere on the page is the one to show; of two, the second is the one
    // to compare it with. While a drag lasts, the frame of the shown page lets it through to
    // this page, which takes the drop.
    const drop = byId("drop");
    document.addEventListener("dragenter", (event) => {
        event.preventDefault();
        drop.classList.add("over");
        document.body.classList.add("dragging");
    });
    document.addEventListener("dragover", (event) => {
        event.preventDefault();
        drop.classList.add("over");
        document.body.classList.add("dragging");
    });
    const dragEnded = () => {
        drop.classList.remove("over");
        document.body.classList.remove("dragging");
    };
    // A drag leaves the page only where it leaves the window: from one element to the next,
    // or over the frame, it stays.
    document.addEventListener("dragleave", (event) => {
        if (event.clientX <= 0 || event.clientY <= 0 || event.clientX >= innerWidth || event.clientY >= innerHeight)
            dragEnded();
    });
    document.addEventListener("dragend", dragEnded);
    document.addEventListener("drop", (event) => {
        event.preventDefault();
        dragEnded();
        const dropped = [...event.dataTransfer.files];
        if (dropped.length === 0) return;
        takeDropped(dropped).catch((e) => showState("The dropped files could not be read: " + e.message, true));
    });

    // Takes dropped files: the first to show, the second, where there is one, to compare it
    // with.
    async function takeDropped(dropped) {
        if (dropped.length >= 2) {
            state.other = await readFile(dropped[1]);
            showField("other", dropped[1], state.other.name);
            byId("forget-other").hidden = false;
        }
        await takeMain(dropped[0], dropped[0]);
        if (dropped.length >= 2) selectTab("diff");
    }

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

    // Opens a view's tab, and shows its output, making it first where it is not made yet.
    function selectTab(view) {
        for (const tab of document.querySelectorAll('[role="tab"]')) {
            const chosen = tab.id === "tab-" + view;
            tab.setAttribute("aria-selected", String(chosen));
            tab.tabIndex = chosen ? 0 : -1;
            byId(tab.getAttribute("aria-controls")).hidden = !chosen;
        }
        renderView(view);
        if (state.main !== null && document.body.dataset.busy !== "true" && !outputs[view]) {
            const round = state.round;
            document.body.dataset.busy = "true";
            makeOpenView(round).then(() => {
                if (round === state.round) document.body.dataset.busy = "false";
            }).catch((e) => {
                document.body.dataset.busy = "false";
                showState("The tool failed: " + e.message, true);
            });
        }
    }

    // The tabs as a keyboard reaches them: Tab to the open one, the arrow keys, Home and End
    // to the others, each opened as it is reached.
    byId("tabs").addEventListener("keydown", (event) => {
        const tabs = [...document.querySelectorAll('[role="tab"]')].filter((tab) => !tab.hidden);
        const at = tabs.indexOf(document.activeElement);
        if (at < 0) return;
        let next = null;
        if (event.key === "ArrowRight") next = tabs[(at + 1) % tabs.length];
        else if (event.key === "ArrowLeft") next = tabs[(at + tabs.length - 1) % tabs.length];
        else if (event.key === "Home") next = tabs[0];
        else if (event.key === "End") next = tabs[tabs.length - 1];
        if (next === null) return;
        event.preventDefault();
        selectTab(next.id.slice(4));
        next.focus();
    });

    byId("page-frame").addEventListener("load", () => { document.body.dataset.frame = "loaded"; });

    for (const tab of document.querySelectorAll('[role="tab"]'))
        tab.addEventListener("click", () => selectTab(tab.id.slice(4)));
    for (const view of Object.keys(views))
        byId("whole-" + view).addEventListener("click", () => {
            saveWhole(view).catch((e) => showState("The tool failed: " + e.message, true));
        });

    // ---- Back to a file -----------------------------------------------------------------------

    // Turns an edited JSON document back into a PCG file with the tool's -r (--revert) and
    // offers the file for saving. The section shows only where the tool's usage text names
    // --revert: a tool built without it leaves the page as it is.
    async function revertDocument(file) {
        const name = file.name;
        const path = pathOf(name);
        const args = ["-r", "--", path];
        const answer = await runTool(args, [{ path, bytes: await file.arrayBuffer() }]);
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
    runTool(["--version"], []).then((answer) => {
        byId("version").textContent = textOf(headOf(answer.stdout, Infinity), true).trim() +
            ", compiled to WebAssembly, running in this page.";
        if (state.main === null) showState("Choose a PCG file, or drop one on this page.");
        return runTool(["--help"], []);
    }).then((answer) => {
        byId("revert").hidden = !textOf(headOf(answer.stdout, Infinity), true).includes("--revert");
        document.body.dataset.tool = "ready";
    }).catch((e) => showState("The tool could not start in this browser: " + e.message, true));
})();
