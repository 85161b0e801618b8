"""Choose installed fonts from Python with libvornelix.

vornelix knows the fonts registered in its installed-font list (``vornelix fonts
add DIR`` registers them) and answers which face suits a request::

    import vornelix
    face = vornelix.match(family="sans", bold=True)
    if face is not None:
        print(face.family, face.style, face.file, face.index)
    print([f.family for f in vornelix.list(family="DejaVu")])

Every answer is a plain :class:`Face`: the library's patterns are created and
destroyed inside each call, so nothing needs releasing. The catalogue is built
by the first call and kept until :func:`reinit`; :func:`up_to_date` rebuilds it
when the font list may have changed. Calls are serialised with a lock, as the
library's per-process state requires.

The library is loaded as ``libvornelix.so.1`` (Debian package libvornelix1) by
the dynamic loader's ordinary search, ``LD_LIBRARY_PATH`` included.
"""

from __future__ import annotations

import ctypes
import os
import threading
import typing
from dataclasses import dataclass

__all__ = [
    "Face",
    "VornelixError",
    "match",
    "sort",
    "list",
    "query",
    "reinit",
    "up_to_date",
    "LIBRARY",
]
__version__ = "1.0.0"

#: The shared library that this package calls.
LIBRARY = "libvornelix.so.1"

# Values of the C header (vornelix.h).
_FC_RESULT_MATCH = 0
_FC_WEIGHT_BOLD = 200
_FC_SLANT_ITALIC = 100

_StrPath = typing.Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


class VornelixError(Exception):
    """A call failed for a reason other than "nothing matches"; the message says why."""


@dataclass(frozen=True)
class Face:
    """One installed face (or, from :func:`query`, one face of a font file).

    ``file`` and ``index`` name the face for FreeType. ``family`` and ``style``
    are the names the library gives it. ``weight`` and ``slant`` are the
    reading of the style name that selection uses (weight 80 regular, 100
    medium, 200 bold; slant 0 roman, 100 italic, 110 oblique); only
    :func:`match` and :func:`sort` answers carry them, others give ``None``.
    """

    file: str
    index: int
    family: str
    style: str
    weight: typing.Optional[int] = None
    slant: typing.Optional[int] = None


class _FontSet(ctypes.Structure):
    _fields_ = [
        ("nfont", ctypes.c_int),
        ("sfont", ctypes.c_int),
        ("fonts", ctypes.POINTER(ctypes.c_void_p)),
    ]


def _load() -> ctypes.CDLL:
    try:
        lib = ctypes.CDLL(LIBRARY)
    except OSError as e:
        raise ImportError(
            f"vornelix: cannot load {LIBRARY} ({e}); install the Debian package libvornelix1, "
            "or name the library's directory in LD_LIBRARY_PATH"
        ) from e
    p, s, i, b = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int

    def fn(name: str, restype: typing.Any, *argtypes: typing.Any) -> None:
        f = getattr(lib, name)
        f.restype = restype
        f.argtypes = argtypes

    fn("FcInit", b)
    fn("FcInitReinitialize", b)
    fn("FcInitBringUptoDate", b)
    fn("FcPatternCreate", p)
    fn("FcPatternDestroy", None, p)
    fn("FcPatternAddString", b, p, s, s)
    fn("FcPatternAddInteger", b, p, s, i)
    fn("FcPatternGetString", i, p, s, i, ctypes.POINTER(ctypes.c_char_p))
    fn("FcPatternGetInteger", i, p, s, i, ctypes.POINTER(ctypes.c_int))
    fn("FcDefaultSubstitute", None, p)
    fn("FcFontMatch", p, p, p, ctypes.POINTER(ctypes.c_int))
    fn("FcFontSort", ctypes.POINTER(_FontSet), p, p, b, p, ctypes.POINTER(ctypes.c_int))
    fn("FcFontList", ctypes.POINTER(_FontSet), p, p, p)
    fn("FcFontSetDestroy", None, ctypes.POINTER(_FontSet))
    fn("FcFreeTypeQuery", p, s, ctypes.c_uint, p, ctypes.POINTER(ctypes.c_int))
    return lib


_lib = _load()
_lock = threading.Lock()
_initialised = False

_INIT_FAILED = "the FreeType library could not be created or memory is short"


def _ensure_init() -> None:
    global _initialised
    if not _initialised:
        if not _lib.FcInit():
            raise VornelixError(f"building the font catalogue failed: {_INIT_FAILED}")
        _initialised = True


def _text(value: typing.Optional[str], what: str) -> typing.Optional[bytes]:
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str or None, not {type(value).__name__}")
    data = value.encode("utf-8", "surrogateescape")
    if b"\0" in data:
        raise ValueError(f"{what} must not contain NUL characters")
    return data


class _Pattern:
    """Owns one library pattern for the length of a with-block."""

    def __init__(self, handle: typing.Optional[int]) -> None:
        if not handle:
            raise MemoryError("vornelix: out of memory creating a pattern")
        self.handle = handle

    def __enter__(self) -> int:
        return typing.cast(int, self.handle)

    def __exit__(self, *exc: object) -> None:
        _lib.FcPatternDestroy(self.handle)


def _get_string(p: int, name: bytes) -> typing.Optional[bytes]:
    out = ctypes.c_char_p()
    if _lib.FcPatternGetString(p, name, 0, ctypes.byref(out)) != _FC_RESULT_MATCH:
        return None
    return out.value


def _get_int(p: int, name: bytes) -> typing.Optional[int]:
    out = ctypes.c_int()
    if _lib.FcPatternGetInteger(p, name, 0, ctypes.byref(out)) != _FC_RESULT_MATCH:
        return None
    return out.value


def _name(data: typing.Optional[bytes]) -> str:
    return "" if data is None else data.decode("utf-8", "replace")


def _face(p: int, described: bool) -> Face:
    file = _get_string(p, b"file")
    return Face(
        file=os.fsdecode(file) if file is not None else "",
        index=_get_int(p, b"index") or 0,
        family=_name(_get_string(p, b"family")),
        style=_name(_get_string(p, b"style")),
        weight=_get_int(p, b"weight") if described else None,
        slant=_get_int(p, b"slant") if described else None,
    )


def _faces(fs: typing.Any, described: bool) -> typing.List[Face]:
    if not fs:
        raise MemoryError("vornelix: out of memory building a font set")
    try:
        s = fs.contents
        return [_face(s.fonts[i], described) for i in range(s.nfont)]
    finally:
        _lib.FcFontSetDestroy(fs)


def _request(
    family: typing.Optional[str], bold: bool, italic: bool, lang: typing.Optional[str]
) -> _Pattern:
    fam, language = _text(family, "family"), _text(lang, "lang")
    pat = _Pattern(_lib.FcPatternCreate())
    try:
        p = pat.handle
        ok = True
        if fam is not None:
            ok = ok and bool(_lib.FcPatternAddString(p, b"family", fam))
        if language is not None:
            ok = ok and bool(_lib.FcPatternAddString(p, b"lang", language))
        if bold:
            ok = ok and bool(_lib.FcPatternAddInteger(p, b"weight", _FC_WEIGHT_BOLD))
        if italic:
            ok = ok and bool(_lib.FcPatternAddInteger(p, b"slant", _FC_SLANT_ITALIC))
        if not ok:
            raise MemoryError("vornelix: out of memory filling a pattern")
        _lib.FcDefaultSubstitute(p)
    except BaseException:
        pat.__exit__()
        raise
    return pat


def match(
    family: typing.Optional[str] = None,
    bold: bool = False,
    italic: bool = False,
    lang: typing.Optional[str] = None,
) -> typing.Optional[Face]:
    """Return the installed face that suits the request best, or ``None``.

    ``family`` is a family name or a generic name ("sans", "serif",
    "monospace", ...); without one every face competes. ``bold`` asks for
    weight 200 and ``italic`` for slant 100; unset, the library's defaults
    apply. Among equally good faces the first registered wins.

    Raises :class:`VornelixError` when the catalogue cannot be built.
    """
    with _lock:
        _ensure_init()
        with _request(family, bold, italic, lang) as p:
            result = ctypes.c_int()
            found = _lib.FcFontMatch(None, p, ctypes.byref(result))
            if not found:
                return None
            with _Pattern(found) as m:
                return _face(m, described=True)


def sort(
    family: typing.Optional[str] = None,
    bold: bool = False,
    italic: bool = False,
    lang: typing.Optional[str] = None,
) -> typing.List[Face]:
    """Return the best face for the request, falling back to a serif face.

    The answer is a list of at most one face: :func:`match`'s answer, or, when
    nothing matches, the best face of the library's serif fallback family.
    Arguments as for :func:`match`.
    """
    with _lock:
        _ensure_init()
        with _request(family, bold, italic, lang) as p:
            result = ctypes.c_int()
            return _faces(_lib.FcFontSort(None, p, 0, None, ctypes.byref(result)), True)


def list(family: typing.Optional[str] = None) -> typing.List[Face]:  # noqa: A001
    """Return the installed faces of ``family`` (every face when ``None``).

    A family is named exactly or by a generic name, as for :func:`match`; the
    faces come in registration order.
    """
    fam = _text(family, "family")
    with _lock:
        _ensure_init()
        with _Pattern(_lib.FcPatternCreate()) as p:
            if fam is not None and not _lib.FcPatternAddString(p, b"family", fam):
                raise MemoryError("vornelix: out of memory filling a pattern")
            return _faces(_lib.FcFontList(None, p, None), described=False)


def query(path: _StrPath, index: int = 0) -> Face:
    """Describe face ``index`` of the font file ``path`` as FreeType reads it.

    The file need not be registered. Raises :class:`OSError` (its subclasses
    such as :class:`FileNotFoundError`) when the file cannot be opened,
    :class:`IndexError` when the file has fewer faces, and
    :class:`VornelixError` when it is not a font this build reads (TrueType,
    TrueType collections, Type 1 and CID-keyed Type 1).
    """
    name = os.fsencode(path)
    if b"\0" in name:
        raise ValueError("path must not contain NUL characters")
    if not isinstance(index, int) or isinstance(index, bool):
        raise TypeError(f"index must be an int, not {type(index).__name__}")
    if not 0 <= index <= 0xFFFFFFFF:
        raise ValueError(f"index must be between 0 and 4294967295, not {index}")
    count = ctypes.c_int()
    with _lock:
        _ensure_init()  # the library's FreeType instance lives with the catalogue
        found = _lib.FcFreeTypeQuery(name, index, None, ctypes.byref(count))
        if found:
            with _Pattern(found) as p:
                face = _face(p, described=False)
            return Face(os.fsdecode(name), index, face.family, face.style)
        faces = 0
        if index > 0:
            first = _lib.FcFreeTypeQuery(name, 0, None, ctypes.byref(count))
            if first:
                _lib.FcPatternDestroy(first)
                faces = count.value
    shown = os.fsdecode(name)
    if faces:
        raise IndexError(f"{shown}: face index {index} is out of range; the file holds {faces}")
    with open(name, "rb"):  # OSError with the system's reason when it cannot be read
        pass
    raise VornelixError(
        f"{shown}: FreeType cannot read a face from this file: it is not a font this build "
        "reads (TrueType, TrueType collections, Type 1 and CID-keyed Type 1), or it is damaged"
    )


def reinit() -> None:
    """Drop the catalogue and build it again from the installed-font list.

    Raises :class:`VornelixError` when the new catalogue cannot be built.
    """
    global _initialised
    with _lock:
        _initialised = False
        if not _lib.FcInitReinitialize():
            raise VornelixError(f"rebuilding the font catalogue failed: {_INIT_FAILED}")
        _initialised = True


def up_to_date() -> None:
    """Bring the catalogue up to date with the installed-font list.

    The catalogue is rebuilt when it was last built more than 30 seconds ago,
    so a program may call this often; :func:`reinit` rebuilds at once.
    Raises :class:`VornelixError` when the catalogue cannot be built.
    """
    global _initialised
    with _lock:
        if not _initialised:
            _ensure_init()
            return
        _initialised = False
        if not _lib.FcInitBringUptoDate():
            raise VornelixError(f"rebuilding the font catalogue failed: {_INIT_FAILED}")
        _initialised = True
