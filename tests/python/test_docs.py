"""docs/python.md on dn_model.probes: every public name is documented, and
every example of the section runs as printed."""
import contextlib
import io
import os
import re

import pytest

from dn_model import probes

DOCS = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "python.md")


def probes_section():
    text = open(DOCS).read()
    start = text.index("## The probes (`dn_model.probes`)")
    return text[start:text.index("\n## ", start + 1)]


def examples():
    return re.findall(r"```python\n(.*?)```", probes_section(), re.S)


def test_every_public_name_of_probes_is_documented():
    section = probes_section()
    public = [name for name in dir(probes) if not name.startswith("_")]
    assert len(public) >= 15
    missing = [name for name in public if "`" + name not in section]
    assert missing == []


@pytest.mark.parametrize("code", examples(), ids=lambda c: c.splitlines()[-1][:40])
def test_the_examples_run(code):
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(code, "docs/python.md", "exec"), {})
    assert printed.getvalue()
