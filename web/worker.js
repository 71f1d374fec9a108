// The worker's side: runs the tool, compiled to WebAssembly, off the page's thread. Each request
// is one run of the command line, as a process would be: a fresh instance of the module with its
// own memory and its own in-memory file system, which holds the request's files; the run's
// standard output and standard error come back as bytes, with the exit status. The build puts
// this text inside a function, after emscripten's glue (createPcgdump) and the compiled module
// (PCGDUMP_WASM, in base64), and the page starts the worker from that function's own text, so
// that nothing is fetched, not even from a page opened from disk.

// Answers the bytes of a text in base64.
function decoded(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
}

// The module, compiled once from the bytes embedded in this script; every run instantiates it.
let compiledTool = null;

// Answers the compiled module, compiling it the first time.
function compiledModule() {
    if (compiledTool === null) compiledTool = WebAssembly.compile(decoded(PCGDUMP_WASM));
    return compiledTool;
}

// Answers a fresh instance of the tool, its runtime ready and its main not yet called.
async function freshTool() {
    const module = await compiledModule();
    return createPcgdump({
        noInitialRun: true,
        // The module is compiled already: only an instance is made, and nothing is fetched.
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
            return {};
        },
        // Nothing of the tool's goes to the console: its streams are the devices below.
        print() {},
        printErr() {},
    });
}

// The instance the next run takes: each run's successor is made as soon as it ends, while the
// worker waits, so that a run starts on one that is ready.
let nextTool = null;

// Answers an instance for a run, and has its successor made meanwhile.
function takeTool() {
    const tool = nextTool || freshTool();
    nextTool = null;
    return tool;
}

// Device numbers of the run's standard streams, outside emscripten's own.
const stdinDevice = 200;
const stdoutDevice = 201;
const stderrDevice = 202;

// The output is kept in blocks of this size, filled in order.
const blockSize = 1 << 20;

// Blocks made and written to ahead, while the worker waits: a new block's memory costs the
// system a fault on each of its pages when it is first written, which would otherwise fall on
// the run.
const spareBlocks = [];

// How many spare blocks the worker keeps at hand, at most: the report of a floppy's file fits.
const spareBlockCount = 16;

// Answers a block for output: a spare one, or else a new one.
function takeBlock() {
    return spareBlocks.pop() || new Uint8Array(blockSize);
}

// Makes spare blocks, up to their count, each written to once.
function makeSpareBlocks() {
    while (spareBlocks.length < spareBlockCount) spareBlocks.push(new Uint8Array(blockSize).fill(0));
}

// How often a run says how far it has got: every this many bytes of output.
const progressStep = 4 << 20;

// Makes a device that keeps what is written to it, at a path of the tool's file system, and
// answers the list of byte arrays it fills, in the order written: full blocks, the last one cut
// to what it holds once the run is over (by the caller). It keeps at most `keep` bytes and counts
// the rest, so that a run keeps no more than the page can show; with `send`, it hands each full
// block on as it fills instead, for an output made whole to be saved; with `tell`, it says the
// bytes written so far every progressStep of them. Each write is copied out
// of the module's memory at once, for the tool reuses its buffer.
function capturingDevice(FS, path, major, keep, send, tell) {
    const output = { blocks: [], used: 0, size: 0 }; // used: the bytes of the last block written
    const device = FS.makedev(major, 0);
    FS.registerDevice(device, {
        read: () => 0,
        write(stream, buffer, offset, length) {
            const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length);
            const kept = Math.max(0, Math.min(length, keep - output.size));
            if (tell && Math.floor((output.size + length) / progressStep) > Math.floor(output.size / progressStep))
                tell(output.size + length);
            output.size += length;
            for (let at = 0; at < kept;) {
                let block = output.blocks[output.blocks.length - 1];
                if (block === undefined || output.used === block.length) {
                    if (send && block !== undefined) send(output.blocks.pop());
                    block = takeBlock();
                    output.blocks.push(block);
                    output.used = 0;
                }
                const part = Math.min(kept - at, block.length - output.used);
                block.set(bytes.subarray(at, at + part), output.used);
                output.used += part;
                at += part;
            }
            return length;
        },
    });
    FS.mkdev(path, 0o666, device);
    return output;
}

// Answers what a capturing device holds: its blocks, the last cut to the bytes written.
function captured(output) {
    const blocks = output.blocks;
    if (blocks.length > 0) blocks[blocks.length - 1] = blocks[blocks.length - 1].subarray(0, output.used);
    return blocks;
}

// Puts a device in place of one of the standard streams, at its own descriptor.
function replaceStream(FS, descriptor, path, flags) {
    FS.close(FS.getStream(descriptor));
    FS.open(path, flags, 0o666, descriptor, descriptor);
}

// The files the page has sent, by their keys: the last few, which the page's runs name again.
const keptFiles = new Map();
const keptFileCount = 4;

// Answers the bytes of a run's file: those it brings, kept for the runs after it, or those
// kept under its key. A file the page sent without a key is taken as it comes.
function bytesOf(file) {
    if (file.bytes !== undefined) {
        const bytes = new Uint8Array(file.bytes);
        if (file.key !== undefined) {
            keptFiles.set(file.key, bytes);
            while (keptFiles.size > keptFileCount) keptFiles.delete(keptFiles.keys().next().value);
        }
        return bytes;
    }
    // Kept as the latest, so that the files still in use are the last to go.
    const bytes = keptFiles.get(file.key);
    keptFiles.delete(file.key);
    keptFiles.set(file.key, bytes);
    return bytes;
}

// Runs the tool once: writes the files under /work, which is the run's working directory, and
// calls its main with the arguments. Answers the status, both streams' bytes as lists of byte
// arrays in the order written, and the time the whole run took, from taking an instance to the
// output in hand, and of that the time in main; the page makes its Blobs of the arrays as they
// are, with no copy to join them.
async function runTool(args, files, keep = Infinity, send = null, tell = null, terminal = false) {
    const started = performance.now();
    const tool = await takeTool();
    const FS = tool.FS;
    FS.mkdir("/work");
    for (const file of files) {
        const slash = file.path.lastIndexOf("/");
        if (slash > 0) FS.mkdirTree("/work/" + file.path.slice(0, slash));
        // The run's file system holds the kept bytes themselves, no copy: the tool never
        // writes the files it reads.
        FS.writeFile("/work/" + file.path, bytesOf(file), { canOwn: true });
    }
    FS.chdir("/work");
    // Standard input is empty, and the outputs are no terminal: the bytes are the tool's own,
    // as they would be in a file or a pipe.
    FS.registerDevice(FS.makedev(stdinDevice, 0), { read: () => 0, write: (s, b, o, length) => length });
    FS.mkdev("/dev/pcgdump-stdin", 0o666, FS.makedev(stdinDevice, 0));
    const out = capturingDevice(FS, "/dev/pcgdump-stdout", stdoutDevice, keep, send, tell);
    const err = capturingDevice(FS, "/dev/pcgdump-stderr", stderrDevice, Infinity, null, null);
    replaceStream(FS, 0, "/dev/pcgdump-stdin", "r");
    replaceStream(FS, 1, "/dev/pcgdump-stdout", "w");
    replaceStream(FS, 2, "/dev/pcgdump-stderr", "w");
    // A run for a terminal's eyes answers the tool's question whether its output is a terminal
    // with yes, so that it shows the file's control bytes as a terminal shows them; the question
    // is asked as under node, of process and require, which the worker has only meanwhile.
    if (terminal) {
        self.process = {};
        self.require = () => ({ isatty: () => true });
    }
    const main = performance.now();
    let status;
    try {
        status = tool.callMain(args);
    } finally {
        if (terminal) {
            delete self.process;
            delete self.require;
        }
    }
    const ended = performance.now();
    return { status, stdout: captured(out), size: out.size, stderr: captured(err), ms: ended - started,
             mainMs: ended - main };
}

// Answers the label and name of every program record of a JSON document, in the file's order.
function programsOf(chunks) {
    try {
        const decoder = new TextDecoder();
        let text = "";
        for (const chunk of chunks) text += decoder.decode(chunk, { stream: true });
        const doc = JSON.parse(text + decoder.decode());
        return doc.programs.records.map((record) => ({ label: record.program, name: record.name }));
    } catch (e) {
        return [];
    }
}

// A request: { id, args, files: [{ path, bytes }], programs, keep, stream, terminal }; terminal
// asks for the output a terminal gets; programs asks for
// the list of the programs in the JSON document that the run prints, keep for at most that many
// bytes of standard output (size says how many it had), stream for its blocks as they fill, each
// in a message { id, chunk } before the answer, and every few MB how far it has got, in a message
// { id, progress }. { id, demo } asks for the demo file's bytes
// instead. The answer carries the same id.
self.onmessage = async (event) => {
    const request = event.data;
    await warmedUp;
    if (request.demo) {
        const demo = decoded(PCGDUMP_DEMO);
        self.postMessage({ id: request.id, demo: demo.buffer }, [demo.buffer]);
        return;
    }
    try {
        const send = request.stream
            ? (block) => self.postMessage({ id: request.id, chunk: block }, [block.buffer]) : null;
        const keep = request.keep === undefined || request.keep === null ? Infinity : request.keep;
        const tell = (size) => self.postMessage({ id: request.id, progress: size });
        const result = await runTool(request.args, request.files, keep, send, tell, Boolean(request.terminal));
        const answer = { id: request.id, status: result.status, stdout: result.stdout, size: result.size,
                         stderr: result.stderr, ms: result.ms, mainMs: result.mainMs };
        if (request.programs) answer.programs = programsOf(result.stdout);
        const moved = [...result.stdout, ...result.stderr].map((chunk) => chunk.buffer);
        self.postMessage(answer, moved);
    } catch (e) {
        self.postMessage({ id: request.id, failure: String(e && e.message ? e.message : e) });
    }
    nextTool = freshTool();
    makeSpareBlocks();
};

// Runs the tool on the demo file a few times in each form, so that the browser compiles the
// module's busy code fully before the user's first file comes: a module's first runs are
// made with code compiled in haste.
async function warmUp() {
    const files = [{ path: "demo.pcg", bytes: decoded(PCGDUMP_DEMO).buffer }];
    for (const [option, times] of [[[], 12], [["--json"], 3], [["--html"], 3]]) {
        for (let i = 0; i < times; ++i) {
            const result = await runTool([...option, "demo.pcg"], files);
            // Its blocks are written to already: they serve again.
            for (const block of [...result.stdout, ...result.stderr])
                if (spareBlocks.length < spareBlockCount) spareBlocks.push(new Uint8Array(block.buffer));
        }
    }
    nextTool = freshTool();
    makeSpareBlocks();
}

// The worker starts idle: its first instance and spare blocks are made at once, and the module
// is warmed up.
nextTool = freshTool();
makeSpareBlocks();
// Requests wait for it; a module that cannot run says so on the page's first request.
const warmedUp = warmUp().catch(() => {});
