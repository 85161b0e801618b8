"""The Python binding against the test fonts (registered by conftest.py)."""

import ctypes
import ctypes.util
import os

import pytest

import vornelix
from vornelix import Face


def fixture(fixtures, name):
    return os.path.join(fixtures, name)


@pytest.mark.parametrize(
    "request_, family, style, weight, slant",
    [
        (dict(family="Helvetica"), "Helvetica", "Regular", 80, 0),
        (dict(family="helvetica", bold=True), "Helvetica", "Bold", 200, 0),
        (dict(family="Helvetica", italic=True), "Helvetica", "Italic", 80, 100),
        (dict(family="Helvetica", bold=True, italic=True), "Helvetica", "Bold Italic", 200, 100),
        (dict(family="Times New Roman", lang="ja"), "Times New Roman", "Regular", 80, 0),
        # A generic name stands for its family; containment finds a part of a name.
        (dict(family="sans"), "Helvetica", "Regular", 80, 0),
        (dict(family="collection"), "Collection One", "Regular", 80, 0),
    ],
)
def test_match(fixtures, request_, family, style, weight, slant):
    face = vornelix.match(**request_)
    assert isinstance(face, Face)
    assert (face.family, face.style, face.weight, face.slant) == (family, style, weight, slant)
    assert os.path.isfile(face.file)


def test_match_names_the_file_and_face_index(fixtures):
    face = vornelix.match(family="Collection Two")
    assert face == Face(fixture(fixtures, "collection-3.ttc"), 1, "Collection Two", "Bold", 200, 0)


def test_nothing_matches_is_none_and_sort_falls_back_to_serif():
    assert vornelix.match(family="No Such Family") is None
    (fallback,) = vornelix.sort(family="No Such Family")
    assert fallback.family == "Times New Roman"
    assert [f.style for f in vornelix.sort(family="Helvetica", bold=True)] == ["Bold"]


def test_list(fixtures):
    helvetica = vornelix.list(family="Helvetica")
    assert [f.style for f in helvetica] == ["Regular", "Bold", "Italic", "Bold Italic"]
    assert all(f.file.startswith(fixtures) and f.weight is None for f in helvetica)
    everything = vornelix.list()
    # Every face of every registered file, the collection's three included.
    assert len(everything) == 8 + 3
    assert [f.index for f in everything if f.file.endswith(".ttc")] == [0, 1, 2]
    assert vornelix.list(family="No Such Family") == []


def test_query(fixtures):
    path = fixture(fixtures, "collection-3.ttc")
    assert vornelix.query(path, 2) == Face(path, 2, "Collection Three", "Italic")
    # Files need not be registered, and paths may be bytes or path objects.
    light = vornelix.query(os.fsencode(fixture(fixtures, "family-helvetica-light.ttf")))
    assert (light.family, light.style) == ("Helvetica", "Light")


def test_query_errors_say_why(fixtures, tmp_path):
    with pytest.raises(FileNotFoundError):
        vornelix.query(tmp_path / "missing.ttf")
    with pytest.raises(IsADirectoryError):
        vornelix.query(tmp_path)
    with pytest.raises(IndexError, match="out of range; the file holds 3"):
        vornelix.query(fixture(fixtures, "collection-3.ttc"), 3)
    with pytest.raises(vornelix.VornelixError, match="not a font this build reads"):
        vornelix.query(fixture(fixtures, "cff-outlines.otf"))
    not_a_font = tmp_path / "notes.txt"
    not_a_font.write_text("not a font")
    with pytest.raises(vornelix.VornelixError, match="notes.txt"):
        vornelix.query(not_a_font)
    with pytest.raises(ValueError):
        vornelix.query(fixture(fixtures, "type1.pfb"), -1)


def test_bad_arguments_are_python_errors():
    with pytest.raises(TypeError):
        vornelix.match(family=b"Helvetica")
    with pytest.raises(ValueError):
        vornelix.list(family="Hel\0vetica")


def test_reinit_and_up_to_date_keep_answers():
    before = vornelix.list()
    vornelix.reinit()
    vornelix.up_to_date()
    assert vornelix.list() == before
    assert vornelix.match(family="Courier").family == "Courier"


class _MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                     "uordblks", "fordblks", "keepcost")
    ]


def _heap_in_use():
    """Bytes that the C allocator has handed out and not had back."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.mallinfo2.restype = _MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def test_no_leak_over_100000_calls(fixtures):
    collection = fixture(fixtures, "collection-3.ttc")

    def calls(rounds):
        for _ in range(rounds):
            vornelix.match(family="Helvetica", bold=True)
            vornelix.match(family="No Such Family")
            vornelix.sort(family="No Such Family", italic=True)
            vornelix.list(family="Helvetica")
            vornelix.query(collection, 1)

    calls(200)  # the allocator and the interpreter settle
    before = _heap_in_use()
    calls(20_000)  # 100,000 calls
    grown = _heap_in_use() - before
    # One pattern left behind per call would be several megabytes.
    assert grown < 256 * 1024, f"the C heap grew by {grown} bytes"
