#!/usr/bin/env python3
"""Puts the page's folder together: index.html, page.js and style.css as they are, and pcgdump.js,
the worker's whole script inside one function, pcgdumpWorker: emscripten's glue, the compiled
module and the demo file in base64, and worker.js. The page starts its worker from that function's text, so the
folder works from disk, where a page may fetch nothing, as well as from any static server.

    make_site.py GLUE_JS WASM DEMO_PCG WEB_SOURCE_DIR SITE_DIR"""

import base64
import os
import shutil
import sys


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    glue, wasm, demo, source, site = sys.argv[1:]
    os.makedirs(site, exist_ok=True)
    for name in ("index.html", "page.js", "style.css"):
        shutil.copyfile(os.path.join(source, name), os.path.join(site, name))
    with open(glue, encoding="utf-8") as f:
        glue_text = f.read()
    with open(wasm, "rb") as f:
        wasm_text = base64.b64encode(f.read()).decode("ascii")
    with open(demo, "rb") as f:
        demo_text = base64.b64encode(f.read()).decode("ascii")
    with open(os.path.join(source, "worker.js"), encoding="utf-8") as f:
        worker_text = f.read()
    script = (
        "// pcgdump compiled to WebAssembly, and the worker that runs it: the page starts a worker\n"
        "// from this function's own text.\n"
        "function pcgdumpWorker() {\n"
        + glue_text
        + "\nconst PCGDUMP_WASM = \"" + wasm_text + "\";\n"
        + "const PCGDUMP_DEMO = \"" + demo_text + "\";\n"
        + worker_text
        + "}\n"
    )
    # Written whole beside the target, then renamed over it: a folder served or opened while
    # the build runs never holds half a script.
    target = os.path.join(site, "pcgdump.js")
    with open(target + ".part", "w", encoding="utf-8") as f:
        f.write(script)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
