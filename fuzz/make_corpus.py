#!/usr/bin/python3
"""Writes the seed inputs of the profile_bytes, pattern_input, coverage_record
and text_input fuzz targets, and the colour strike faces among those of
font_picture.

Usage: /usr/bin/python3 make_corpus.py [CORPUS_DIR]

CORPUS_DIR defaults to the corpus directory next to this script. Only the
seeds named here are written; inputs that fuzzing found and that were added
to the corpus by hand are left alone. The font_bytes seeds are copies of
small test fonts, and the other font_picture seeds were written from the
test fonts of tests/support (see README.md).

Profiles are written with Python's sqlite3 module in the layout of
docs/profiles.md, with 512-byte pages so that each seed stays small.
Pattern programs are assembled from the operation codes of pattern_input.cpp;
keep the two in step.
"""

import os
import sqlite3
import struct
import sys

APPLICATION_ID = 0x564E5831
TABLE = ("CREATE TABLE profile_entry(app TEXT NOT NULL, key TEXT NOT NULL, "
         "value BLOB NOT NULL, PRIMARY KEY(app, key))")
CACHE_APP = "PM_Fonts_Vornelix_Cache_v1.3_with_GCC"


# ---- profiles ----------------------------------------------------------------


def database(path, statements, rows=(), wal=False):
    """A fresh SQLite database at path, built by statements and rows."""
    for suffix in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA page_size = 512")
    if wal:
        db.execute("PRAGMA journal_mode = WAL")
    db.execute("BEGIN")
    for sql in statements:
        db.execute(sql)
    for row in rows:
        db.execute("INSERT INTO profile_entry(app, key, value) VALUES(?, ?, ?)", row)
    db.execute("COMMIT")
    db.close()  # checkpoints a WAL into the file and removes it


def profile(path, rows=(), wal=False):
    database(path, ["PRAGMA application_id = %d" % APPLICATION_ID, TABLE], rows, wal)


def cache_record(path, family, style, index):
    """One 632-byte face record: path, status block, family, style, index, link."""
    status = bytes(108)
    return (path.encode().ljust(260, b"\0") + status + family.encode().ljust(128, b"\0") +
            style.encode().ljust(128, b"\0") + struct.pack("<II", index, 0))


def write_profiles(out):
    os.makedirs(out, exist_ok=True)
    # An empty file is a new profile.
    open(os.path.join(out, "new-empty-file"), "wb").close()
    profile(os.path.join(out, "empty-profile.ini"))
    profile(os.path.join(out, "entries-wal.ini"), [
        ("PM_Fonts", "Helvetica", b"\\PSFONTS\\HELV.PFB\0"),
        ("PM_Fonts", "Courier", b"C:\\PSFONTS\\COUR.PFB"),
        (CACHE_APP, "C:\\PSFONTS\\COUR.PFB\\0000",
         cache_record("C:\\PSFONTS\\COUR.PFB", "Courier", "Regular", 0)),
        ("app", "binary", b"a\0b\0\xff"),
        ("app", "empty", b""),
        ("A", "first", b"1"),
        ("A", "second", b"two"),
        ("A", "third", b"x" * 40),
    ], wal=True)
    # Ours, but the table is missing: opening creates it.
    database(os.path.join(out, "no-table.ini"),
             ["PRAGMA application_id = %d" % APPLICATION_ID])
    # Ours by its id, but the table has the wrong shape: refused, unchanged.
    database(os.path.join(out, "wrong-columns.ini"),
             ["PRAGMA application_id = %d" % APPLICATION_ID,
              "CREATE TABLE profile_entry(app TEXT, key TEXT)"])
    # Rows that the library never writes: a key with a NUL (never listed) and
    # a key stored as a blob (listed, but not found by name).
    database(os.path.join(out, "odd-keys.ini"),
             ["PRAGMA application_id = %d" % APPLICATION_ID, TABLE,
              "INSERT INTO profile_entry VALUES('A', CAST(X'6B65792D626C6F62' AS BLOB), X'01')"],
             [("A", "nul\0inside", b"v"), ("A", "plain", b"p"), ("app", "k", b"v")])
    # Another program's database and a text file: refused, unchanged.
    database(os.path.join(out, "foreign-database.db"),
             ["CREATE TABLE t(a, b)", "INSERT INTO t VALUES(1, 'x')"])
    with open(os.path.join(out, "foreign-text.ini"), "wb") as f:
        f.write(b"[PM_Fonts]\r\nHelvetica=\\PSFONTS\\HELV.PFB\r\n")
    # Our header, then the file ends: damaged, refused, unchanged.
    with open(os.path.join(out, "entries-wal.ini"), "rb") as f:
        head = f.read(700)
    with open(os.path.join(out, "truncated-profile.ini"), "wb") as f:
        f.write(head)


# ---- pattern programs ---------------------------------------------------------

(CREATE, ADD_INT, ADD_DOUBLE, ADD_STRING, ADD_BOOL, ADD_FACE, ADD_VALUE, GET, DUP, EQUAL,
 REF, DESTROY, SET_CREATE, SET_ADD, SET_DESTROY, BUILD, DEFAULT, CONSTANTS, LIST,
 MATCH) = range(20)

# kNames of pattern_input.cpp, in order.
NAMES = [
    "family", "style", "lang", "file", "index", "slant", "weight", "hintstyle", "rgba",
    "pixelsize", "size", "hinting", "antialias", "embolden", "verticallayout", "autohint",
    "embeddedbitmap", "outline", "ftface",
    "Family", "FAMILY", "family ", " family", "famil", "familyx", "Weight", "weigh",
    "weight\t", "pixel_size", "pixelSize", "ftFace", "files", "indexes", "antialiasing",
    "Style", "lang_", "sizes", "", None,
]
REAL = NAMES[:19]
NEAR = NAMES[19:]

FACE0, FACE1, NO_FACE = 0, 1, 3
VOID, INTEGER, DOUBLE, STRING, BOOL, MATRIX, CHARSET, FTFACE, LANGSET = range(9)


def name(n):
    if isinstance(n, bytes):
        return b"\xff" + text(n)
    return bytes([NAMES.index(n)])


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def f64(v):
    return struct.pack(">d", v)


def text(s):
    if isinstance(s, str):
        s = s.encode()
    assert len(s) < 256
    return bytes([len(s)]) + s


def type_code(t):
    if -2 <= t <= 9:
        return bytes([t + 2])
    return b"\xf0" + u32(t)


def value(t, v=0, junk=0x1122334455667788):
    """The operands of value_of_type: junk bits, then the value its type reads."""
    out = type_code(t) + struct.pack(">Q", junk)
    if t in (INTEGER, BOOL):
        out += u32(v)
    elif t == DOUBLE:
        out += f64(v)
    elif t == STRING:
        out += text(v)
    elif t == FTFACE:
        out += bytes([v])
    return out


def op(code, *operands):
    return bytes([code]) + b"".join(operands)


def slot(i):
    return bytes([i])


def get(s, n, id_=0):
    return op(GET, slot(s), name(n), b"\x00" if id_ == 0 else b"\xc0" + u32(id_))


def add_string(s, n, v, own=False):
    return op(ADD_STRING, slot(s), name(n), b"\x00" if own else b"\x01", text(v))


def add_value(s, n, t, v=0, weak=False, append=False):
    return op(ADD_VALUE, slot(s), name(n), value(t, v), bytes([int(weak) | int(append) << 1]))


def build(base, groups, into=0):
    """base: a slot number, or None for a build that creates its pattern."""
    out = op(BUILD, b"\x01" if base is None else b"\x00", slot(0 if base is None else base),
             bytes([len(groups)]))
    for n, t, v in groups:
        out += name(n) + value(t, v)
    return out + slot(into)


def constants(s, n, a, b):
    return op(CONSTANTS, slot(s), name(n), struct.pack(">Q", 0xdead0000beef), b"\x01",
              text("ja"), text(a), text(b), name("family"))


def program_defaults():
    p = op(CREATE, slot(0))
    for n in REAL + NEAR:
        p += get(0, n)
    p += get(0, "weight", 1) + get(0, b"unknown", 7) + get(5, "weight") + get(5, "weight", 1)
    return p


def program_typed_adders():
    p = op(CREATE, slot(0))
    p += op(ADD_INT, slot(0), name("weight"), u32(200))
    p += op(ADD_INT, slot(0), name("Weight"), u32(5))
    p += op(ADD_INT, slot(0), name("index"), u32(3))  # no catalogue entry: refused
    p += op(ADD_INT, slot(0), name("slant"), u32(-1))
    p += op(ADD_DOUBLE, slot(0), name("pixelsize"), f64(1.0))
    p += op(ADD_DOUBLE, slot(0), name("size"), f64(float("nan")))
    p += op(ADD_DOUBLE, slot(0), name("pixel_size"), f64(2.0))
    p += add_string(0, "family", "Helvetica")
    p += add_string(0, "family", "", own=True)  # its own current string
    p += add_string(0, "style", "Bold Italic")
    p += add_string(0, "lang", "ja_JP")
    p += add_string(0, "file", "C:\\FONTS\\X.TTF")
    p += op(ADD_BOOL, slot(0), name("hinting"), u32(2))
    p += op(ADD_BOOL, slot(0), name("antialias"), u32(0))
    p += op(ADD_FACE, slot(0), name("ftface"), bytes([FACE1]))
    p += op(ADD_FACE, slot(0), name("ftFace"), bytes([FACE0]))
    p += get(0, "antialias")
    p += op(DUP, slot(0), slot(1))
    p += op(EQUAL, slot(0), slot(1))
    p += add_string(1, "family", "HELVETICA")
    p += op(EQUAL, slot(0), slot(1))  # still equal: case is ignored
    p += op(ADD_DOUBLE, slot(1), name("pixelsize"), f64(1.0 + 2.0 ** -52))
    p += op(EQUAL, slot(1), slot(0))  # within one epsilon
    p += op(ADD_DOUBLE, slot(1), name("pixelsize"), f64(2.0))
    p += op(ADD_DOUBLE, slot(0), name("pixelsize"), f64(2.0 + 2.0 ** -51))
    p += op(EQUAL, slot(0), slot(1))  # not within one epsilon
    p += op(ADD_FACE, slot(0), name("ftface"), bytes([NO_FACE]))
    p += op(DEFAULT, slot(0)) + op(DEFAULT, slot(2))
    p += op(CREATE, slot(2)) + op(DEFAULT, slot(2))
    return p


def program_pattern_add():
    p = op(CREATE, slot(0))
    for t in range(-2, 10):
        p += add_value(0, "family", t, "Courier" if t == STRING else 7)
        p += add_value(0, "weight", t, 1.5 if t == DOUBLE else "205" if t == STRING else 205,
                       weak=t % 2 == 0)
    p += add_value(0, "pixelsize", DOUBLE, 9.5)
    p += add_value(0, "outline", BOOL, 0, append=True)
    p += add_value(0, "ftface", FTFACE, FACE0)
    p += add_value(5, "family", MATRIX)  # a null pattern is not looked at
    p += add_value(0, "family", 0x7FFFFFFF) + add_value(0, "family", -100000)
    p += op(DUP, slot(0), slot(3)) + op(EQUAL, slot(3), slot(0))
    return p


def program_build():
    p = build(None, [("family", STRING, "Helvetica"), ("pixelsize", DOUBLE, 14.0)], into=0)
    p += build(None, [], into=1)
    p += build(None, [("family", VOID, 0)], into=2)
    p += build(0, [("family", STRING, "Times"), ("family", INTEGER, 1)])  # fails, keeps Times
    p += build(0, [("weight", 9, 0), ("slant", INTEGER, 100)])  # type 9 carries no value
    p += build(0, [(None, INTEGER, 5), ("weight", INTEGER, 1)])  # the null name ends the list
    p += build(1, [("style", MATRIX, 0), ("lang", LANGSET, 0), ("rgba", CHARSET, 0)])
    p += build(1, [("hinting", BOOL, 3), ("ftface", FTFACE, FACE1), ("size", DOUBLE, 0.5)])
    p += op(EQUAL, slot(0), slot(1))
    return p


def program_references_and_sets():
    p = op(CREATE, slot(0)) + op(REF, slot(0), slot(1))
    p += op(SET_ADD, slot(0), slot(0))  # no set yet: refused
    p += op(SET_CREATE, slot(0))
    p += op(SET_ADD, slot(0), slot(0)) + op(SET_ADD, slot(0), slot(1))  # the same pattern twice
    p += op(SET_ADD, slot(0), slot(2))  # a null pattern
    for _ in range(33):  # grows past 32 entries
        p += op(CREATE, slot(3)) + op(SET_ADD, slot(0), slot(3))
    p += op(CREATE, slot(4)) + op(REF, slot(4), slot(5)) + op(SET_CREATE, slot(1))
    p += op(SET_ADD, slot(1), slot(4)) + op(SET_DESTROY, slot(1))
    p += get(5, "weight")  # still held through slot 5
    p += op(SET_DESTROY, slot(0)) + op(DESTROY, slot(5)) + op(DESTROY, slot(5))
    p += op(SET_CREATE, slot(2)) + op(SET_CREATE, slot(2))
    return p


def program_catalogue():
    p = op(CREATE, slot(0)) + add_string(0, "family", "Helvetica") + op(DEFAULT, slot(0))
    p += op(MATCH, slot(0), slot(1)) + get(1, "file") + get(1, "index") + get(1, "family")
    p += op(LIST, slot(0), slot(2), b"\x01") + op(LIST, slot(5), slot(3), b"\x00")
    p += op(ADD_INT, slot(2), name("index"), u32(3)) + get(2, "index")
    p += op(DUP, slot(2), slot(3)) + get(3, "index") + op(EQUAL, slot(2), slot(3))
    p += add_string(3, "family", "Courier") + op(EQUAL, slot(2), slot(3))
    p += op(CREATE, slot(4)) + op(LIST, slot(4), slot(5), b"\x05")
    for family in ["SANS", "serif", "MONOSPACE", "times", "Symbol Set", "OPENSYMBOL", "none"]:
        p += add_string(0, "family", family) + op(MATCH, slot(0), slot(1))
        p += op(LIST, slot(0), slot(4), b"\x00")
    p += op(ADD_BOOL, slot(0), name("outline"), u32(0)) + op(MATCH, slot(0), slot(1))
    p += add_string(4, "lang", "JA") + op(MATCH, slot(4), slot(5)) + op(MATCH, slot(5), slot(5))
    return p


def program_constants():
    p = constants(0, "family", "Courier", "COURIER")
    p += op(CREATE, slot(0)) + add_string(0, "family", "Helvetica")
    p += constants(0, "family", "Courier", "helvetica")
    p += constants(0, b"any", b"\xc4", b"\xe4")
    p += constants(5, None, "", "a")
    return p


PROGRAMS = {
    "defaults-and-getters": program_defaults,
    "typed-adders": program_typed_adders,
    "pattern-add-types": program_pattern_add,
    "build": program_build,
    "references-and-sets": program_references_and_sets,
    "catalogue-queries": program_catalogue,
    "constants": program_constants,
}


def write_programs(out):
    os.makedirs(out, exist_ok=True)
    for file_name, make in PROGRAMS.items():
        with open(os.path.join(out, file_name), "wb") as f:
            f.write(make())


# ---- coverage_record: the tool's stored coverage values ---------------------

def leb128(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def coverage_value(ranges, languages=(), code_pages=0, tags=0, flags=0, magic=b"VXC2"):
    """A value as coverage.hpp lays it out: magic, a 108-byte status block,
    the ranges as LEB128 gaps and lengths, then the language block."""
    status = bytes(range(108))
    body = bytearray(struct.pack("<I", len(ranges)))
    after = 0
    for first, last in ranges:
        body += leb128(first - after) + leb128(last - first)
        after = last + 2
    language = bytearray([flags]) + struct.pack("<II", code_pages, 0) + bytes(16)
    language += struct.pack("<I", tags)
    for lang in languages:
        language += bytes([len(lang)]) + lang.encode()
    return magic + status + bytes(body) + struct.pack("<H", len(language)) + bytes(language)


COVERAGE_VALUES = {
    "latin.vxc": coverage_value([(0x20, 0x7E), (0xA0, 0x17F)], ["en"]),
    "japanese.vxc": coverage_value([(0x20, 0x7E), (0x3041, 0x30FF), (0x4E00, 0x9FFF)],
                                   ["en", "ja"], code_pages=1 << 17, flags=1),
    "colour-tagged.vxc": coverage_value([(0x1F300, 0x1F6FF), (0x10FFFF, 0x10FFFF)],
                                        tags=0x3, flags=3),
    "empty.vxc": coverage_value([]),
    "first-layout.vxc": coverage_value([(0x20, 0x7E)], magic=b"VXC1"),
}


def write_coverage_values(out):
    os.makedirs(out, exist_ok=True)
    for file_name, data in COVERAGE_VALUES.items():
        with open(os.path.join(out, file_name), "wb") as f:
            f.write(data)


# ---- text_input: text as the text and list commands are given it -----------

TEXTS = {
    "latin.txt": "The quick brown fox, e\u0301 and \u00e9.",
    "devanagari.txt": "\u0928\u092e\u0938\u094d\u0924\u0947",
    "cjk.txt": "\u4e16\u754c\u3001\u3053\u3093\u306b\u3061\u306f \ud55c\uad6d\uc5b4",
    "emoji.txt": "I \u2764\ufe0f \U0001F44D\U0001F3FD \U0001F468\u200d\U0001F469\u200d"
                 "\U0001F467 \U0001F1EF\U0001F1F5 1\ufe0f\u20e3 \u2764\ufe0e",
    "marks.txt": "a" + "\u0301" * 40 + "\u0300\u0327",
    "char-value.txt": "U+1F600",
    "language-tag.txt": "zh-Hant-HK",
}
BYTES = {
    "not-utf8.bin": b"ok\xe4\xb8y \xff \xed\xa0\x80 \xf4\x90\x80\x80",
    "surrogate-value.txt": b"D800",
}


def write_texts(out):
    os.makedirs(out, exist_ok=True)
    for file_name, t in TEXTS.items():
        with open(os.path.join(out, file_name), "wb") as f:
            f.write(t.encode("utf-8"))
    for file_name, data in BYTES.items():
        with open(os.path.join(out, file_name), "wb") as f:
            f.write(data)


# ---- colour strikes ------------------------------------------------------------

EMOJI = "😀😂🥰😎🤔😴👍👋🙏💪🔥⭐🎉🐱🐶"


def png_square(size, rgba):
    """An RGBA PNG of size x size pixels: a square of rgba inside a clear border."""
    import zlib

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b""
    for y in range(size):
        rows += b"\0"
        for x in range(size):
            inside = 1 <= x < size - 1 and 1 <= y < size - 1
            rows += bytes(rgba) if inside else b"\0\0\0\0"
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def colour_face(family, strike_tables):
    """A face of the emoji and "AB", without outlines, whose glyphs are the
    PNG bitmaps that strike_tables(glyph_count) returns as raw tables."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables.DefaultTable import DefaultTable

    chars = [ord(c) for c in EMOJI + "AB"]
    order = [".notdef"] + ["g%d" % i for i in range(1, len(chars) + 1)]
    fb = FontBuilder(unitsPerEm=1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({c: order[i + 1] for i, c in enumerate(chars)})
    fb.setupHorizontalMetrics({g: (1000, 0) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.font["head"] = newTable("head")
    head = fb.font["head"]
    for name, value in dict(tableVersion=1.0, fontRevision=1.0, checkSumAdjustment=0,
                            magicNumber=0x5F0F3CF5, flags=3, unitsPerEm=1000, created=0,
                            modified=0, xMin=0, yMin=-200, xMax=1000, yMax=800, macStyle=0,
                            lowestRecPPEM=8, fontDirectionHint=2, indexToLocFormat=0,
                            glyphDataFormat=0).items():
        setattr(head, name, value)
    maxp = fb.font["maxp"] = newTable("maxp")
    maxp.tableVersion = 0x00005000
    maxp.numGlyphs = len(order)
    fb.font.recalcTimestamp = False  # equal seeds on every run
    for tag, data in strike_tables(len(order)).items():
        t = DefaultTable(tag)
        t.data = data
        fb.font[tag] = t
    return fb.font


def cbdt_tables(glyphs, ppems=(16, 24)):
    """CBLC and CBDT: a strike a size, glyphs 1.. as format 17 images (small
    metrics, then the PNG)."""
    last = glyphs - 1
    cbdt = bytearray(struct.pack(">I", 0x00030000))
    sizes_end = 8 + 48 * len(ppems)
    cblc = bytearray(struct.pack(">II", 0x00030000, len(ppems)))
    subtables = bytearray()
    for n, ppem in enumerate(ppems):
        array_at = sizes_end + len(subtables)
        index = bytearray(struct.pack(">HHI", 1, last, 8))
        index += struct.pack(">HHI", 1, 17, len(cbdt))
        offset = 0
        for g in range(1, last + 1):
            index += struct.pack(">I", offset)
            colour = (40 * g % 256, 200, 255 - 30 * n, 255)
            image = struct.pack(">BBbbB", ppem, ppem, 0, ppem * 4 // 5, ppem)
            data = png_square(ppem, colour)
            image += struct.pack(">I", len(data)) + data
            cbdt += image
            offset += len(image)
        index += struct.pack(">I", offset)
        index_size = len(index)
        subtables += index
        while len(subtables) % 4:
            subtables += b"\0"
        cblc += struct.pack(">IIII", array_at, index_size, 1, 0)
        for _ in range(2):  # horizontal, then vertical line metrics
            cblc += struct.pack(">bbBbbbbbbbbb", ppem * 4 // 5, -ppem // 5, ppem, 1, 0, 0,
                                0, 0, ppem, 0, 0, 0)
        cblc += struct.pack(">HHBBBb", 1, last, ppem, ppem, 32, 1)
    cblc += subtables
    return {"CBLC": bytes(cblc), "CBDT": bytes(cbdt)}


def sbix_tables(glyphs, ppems=(20,)):
    """sbix: a strike a size, every glyph but 0 a PNG."""
    header = struct.pack(">HHI", 1, 1, len(ppems))
    strikes = []
    for n, ppem in enumerate(ppems):
        data = bytearray()
        offsets = []
        start = 4 + 4 * (glyphs + 1)
        for g in range(glyphs):
            offsets.append(start + len(data))
            if g > 0:
                data += struct.pack(">hh4s", 0, 0, b"png ")
                data += png_square(ppem, (200, 60 * g % 256, 40 + 50 * n, 255))
        offsets.append(start + len(data))
        strikes.append(struct.pack(">HH", ppem, 72) +
                       b"".join(struct.pack(">I", o) for o in offsets) + bytes(data))
    at = len(header) + 4 * len(ppems)
    out = bytearray(header)
    for s in strikes:
        out += struct.pack(">I", at)
        at += len(s)
    for s in strikes:
        out += s
    return {"sbix": bytes(out)}


def write_colour_strikes(out):
    """Colour faces of PNG strikes for font_picture (fontTools builds the rest
    of the face); skipped without fontTools."""
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("fontTools is missing: font_picture's colour strike seeds not written")
        return
    os.makedirs(out, exist_ok=True)
    colour_face("Test CBDT", cbdt_tables).save(os.path.join(out, "cbdt-emoji-strikes.ttf"))
    colour_face("Test sbix", sbix_tables).save(os.path.join(out, "sbix-emoji-strike.ttf"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "corpus")
    write_profiles(os.path.join(corpus, "profile_bytes"))
    write_programs(os.path.join(corpus, "pattern_input"))
    write_coverage_values(os.path.join(corpus, "coverage_record"))
    write_texts(os.path.join(corpus, "text_input"))
    write_colour_strikes(os.path.join(corpus, "font_picture"))


if __name__ == "__main__":
    main()
