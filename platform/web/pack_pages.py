#!/usr/bin/env python3
"""Splits the packaged resource tree for the browser.

A page downloads what it draws: the core (stages, sounds, the font, atlas
descriptions, small pictures) goes into the page's own preloaded data, and
the atlas pages into packs by size and language, which the page fetches
itself: a phone-sized canvas in English needs only the half-size English
pages and the half-size shared ones (board themes, thumbnails), and fetches
the full-size packs only if its canvas grows past them.

  pack_pages.py RESOURCES OUT_CORE OUT_PACKS

OUT_CORE becomes a copy of RESOURCES without the packed pages (OUT_CORE.manifest
lists it, rewritten only when it changed); OUT_PACKS gets
pages-{half,full}-{ja,es,en,shared}.pack. A pack is "NKP1", the length of
its index (4 bytes, little-endian), the index (JSON: a list of
{"path": ..., "size": ...}, paths relative to the resource root), then the
files' bytes one after the other in the index's order.
"""
import hashlib
import json
import os
import re
import shutil
import struct
import sys

PAGE = re.compile(r"^texture/(half/)?(tp_[a-z0-9_]+?)\.\d+\.png\.dat$")


def pack_of(rel, root):
    """The pack a resource file goes into, or None for the core."""
    m = PAGE.match(rel)
    if not m:
        return None
    half, atlas = m.group(1), m.group(2)
    other = rel.replace("texture/half/", "texture/", 1) if half else rel.replace("texture/", "texture/half/", 1)
    if not os.path.isfile(os.path.join(root, other)):
        return None  # a page made at one size only stays with the core
    size = "half" if half else "full"
    if atlas.startswith("tp_en_"):
        lang = "en"
    elif atlas.startswith("tp_sp_"):
        lang = "es"
    elif atlas.startswith("tp_textureset_") or atlas == "tp_thumbnail":
        lang = "shared"
    else:
        lang = "ja"
    return "pages-%s-%s" % (size, lang)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    root, core, out = argv[1:]
    if not os.path.isdir(root):
        sys.stderr.write("pack_pages: no resource folder %s\n" % root)
        return 1
    packs = {}
    if os.path.isdir(core):
        shutil.rmtree(core)
    for dirpath, _, names in os.walk(root):
        for name in sorted(names):
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            pack = pack_of(rel, root)
            if pack:
                packs.setdefault(pack, []).append(rel)
                continue
            dest = os.path.join(core, rel)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            shutil.copyfile(full, dest)
    # What the core holds, for the page's link to follow (written only when
    # it changed, so an unchanged tree does not link the page again).
    lines = []
    for dirpath, _, names in sorted(os.walk(core)):
        for name in sorted(names):
            full = os.path.join(dirpath, name)
            with open(full, "rb") as f:
                digest = hashlib.sha1(f.read()).hexdigest()
            lines.append("%s %s\n" % (digest, os.path.relpath(full, core).replace(os.sep, "/")))
    manifest = core.rstrip("/") + ".manifest"
    text = "".join(lines)
    if not os.path.isfile(manifest) or open(manifest).read() != text:
        with open(manifest, "w") as f:
            f.write(text)
    os.makedirs(out, exist_ok=True)
    for size in ("half", "full"):
        for lang in ("ja", "es", "en", "shared"):
            name = "pages-%s-%s" % (size, lang)
            files = sorted(packs.get(name, []))
            if not files:
                sys.stderr.write("pack_pages: no pages for %s in %s\n" % (name, root))
                return 1
            index = [{"path": f, "size": os.path.getsize(os.path.join(root, f))} for f in files]
            head = json.dumps(index, separators=(",", ":")).encode("utf-8")
            tmp = os.path.join(out, name + ".pack.tmp")
            with open(tmp, "wb") as o:
                o.write(b"NKP1" + struct.pack("<I", len(head)) + head)
                for f in files:
                    with open(os.path.join(root, f), "rb") as i:
                        shutil.copyfileobj(i, o)
            os.replace(tmp, os.path.join(out, name + ".pack"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
