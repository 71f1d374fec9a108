// The worker's side: runs the tool, compiled to WebAssembly, off the page's thread. Each request
// is one run of the command line, as a process would be: a fresh instance of the module with its
// own memory and its own in-memory file system, which holds the request's files; the run's
// standard output and standard error come back as bytes, with the exit status. The build puts
// this text inside a function, after emscripten's glue (createPcgdump) and the compiled module
// (PCGDUMP_WASM, in base64), and the page starts the worker from that function's own text, so
// that nothing is fetched, not even from a page opened from disk.

// The module, compiled once from the bytes embedded in this script; every run instantiates it.
let compiledTool = null;

// Answers the compiled module, compiling it the first time.
function compiledModule() {
    if (compiledTool === null) {
        const text = atob(PCGDUMP_WASM);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        compiledTool = WebAssembly.compile(bytes);
    }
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

// Device numbers of the run's standard streams, outside emscripten's own.
const stdinDevice = 200;
const stdoutDevice = 201;
const stderrDevice = 202;

// Makes a device that keeps what is written to it, at a path of the tool's file system, and
// answers the list of chunks it fills. Each write is copied out of the module's memory at
// once: the tool reuses its buffer.
function capturingDevice(FS, path, major) {
    const chunks = [];
    const device = FS.makedev(major, 0);
    FS.registerDevice(device, {
        read: () => 0,
        write(stream, buffer, offset, length) {
            chunks.push(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length).slice());
            return length;
        },
    });
    FS.mkdev(path, 0o666, device);
    return chunks;
}

// Puts a device in place of one of the standard streams, at its own descriptor.
function replaceStream(FS, descriptor, path, flags) {
    FS.close(FS.getStream(descriptor));
    FS.open(path, flags, 0o666, descriptor, descriptor);
}

// Runs the tool once: writes the files under /work, which is the run's working directory, and
// calls its main with the arguments. Answers the status, both streams' bytes as lists of chunks
// in the order written, and the time the whole run took, from a fresh instance to the output in
// hand; the page makes its Blobs of the chunks as they are, with no copy to join them.
async function runTool(args, files) {
    const started = performance.now();
    const tool = await freshTool();
    const FS = tool.FS;
    FS.mkdir("/work");
    for (const file of files) {
        const slash = file.path.lastIndexOf("/");
        if (slash > 0) FS.mkdirTree("/work/" + file.path.slice(0, slash));
        FS.writeFile("/work/" + file.path, new Uint8Array(file.bytes));
    }
    FS.chdir("/work");
    // Standard input is empty, and the outputs are no terminal: the bytes are the tool's own,
    // as they would be in a file or a pipe.
    FS.registerDevice(FS.makedev(stdinDevice, 0), { read: () => 0, write: (s, b, o, length) => length });
    FS.mkdev("/dev/pcgdump-stdin", 0o666, FS.makedev(stdinDevice, 0));
    const out = capturingDevice(FS, "/dev/pcgdump-stdout", stdoutDevice);
    const err = capturingDevice(FS, "/dev/pcgdump-stderr", stderrDevice);
    replaceStream(FS, 0, "/dev/pcgdump-stdin", "r");
    replaceStream(FS, 1, "/dev/pcgdump-stdout", "w");
    replaceStream(FS, 2, "/dev/pcgdump-stderr", "w");
    const status = tool.callMain(args);
    return { status, stdout: out, stderr: err, ms: performance.now() - started };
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

// A request: { id, args, files: [{ path, bytes }], programs }; programs asks for the list of
// the programs in the JSON document that the run prints. The answer carries the same id.
self.onmessage = async (event) => {
    const request = event.data;
    try {
        const result = await runTool(request.args, request.files);
        const answer = { id: request.id, status: result.status, stdout: result.stdout,
                         stderr: result.stderr, ms: result.ms };
        if (request.programs) answer.programs = programsOf(result.stdout);
        const moved = [...result.stdout, ...result.stderr].map((chunk) => chunk.buffer);
        self.postMessage(answer, moved);
    } catch (e) {
        self.postMessage({ id: request.id, failure: String(e && e.message ? e.message : e) });
    }
};
