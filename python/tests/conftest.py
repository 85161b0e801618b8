"""Every test of the binding runs against a catalogue of the test fonts.

The tool registers the fonts in a user profile of the session's own, with a
home directory of its own for the cache, before the first test calls into the
library (which reads USER_INI and HOME when it builds the catalogue).
Set by the build: VX_TOOL (the vornelix tool), VX_FIXTURES (the test fonts),
and LD_LIBRARY_PATH and PYTHONPATH so that the built library and this source
tree's package are the ones imported.
"""

import os
import shutil
import subprocess
import tempfile

import pytest

FIXTURES = os.environ["VX_FIXTURES"]

# The faces, in registration order.
REGISTERED = [
    "family-helvetica-regular.ttf",
    "family-helvetica-bold.ttf",
    "family-helvetica-italic.ttf",
    "family-helvetica-bold-italic.ttf",
    "family-courier-regular.ttf",
    "family-times-new-roman-regular.ttf",
    "family-dejavu-sans-book.ttf",
    "collection-3.ttc",
    "type1.pfb",
]

_home = tempfile.mkdtemp(prefix="vornelix-python-")
os.environ["HOME"] = _home
os.environ["USER_INI"] = os.path.join(_home, "user.ini")
os.environ.pop("TEMP", None)
subprocess.run(
    [os.environ["VX_TOOL"], "fonts", "add", "--quiet"]
    + [os.path.join(FIXTURES, f) for f in REGISTERED],
    check=True,
)


@pytest.fixture(scope="session")
def fixtures() -> str:
    return FIXTURES


def pytest_sessionfinish(session, exitstatus):
    shutil.rmtree(_home, ignore_errors=True)
