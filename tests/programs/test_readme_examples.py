"""The README's examples run as written and print what the README shows.

Each example is one fenced block of README.md:
- a ```text block whose lines starting with "$ " are commands, the other
  lines an excerpt of what they print: every excerpt line must occur in the
  output, in order; a line "..." stands for any lines, and "..." inside a
  line for any text;
- a ```sh block whose lines start with "build/bin/": each must succeed.
Every block runs in a scratch folder of its own, where "build" is a link to
the build tree, so that the commands are run exactly as the README gives
them."""
import os
import re
import subprocess

import pytest

README = os.environ.get("DN_README")
BUILD_DIR = os.environ.get("DN_BUILD_DIR")

if not README or not BUILD_DIR:
    pytest.skip("DN_README and DN_BUILD_DIR are not set", allow_module_level=True)


def fenced_blocks(text):
    """(language, line number of the first content line, lines) of every
    fenced block."""
    blocks = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        opening = re.match(r"^```(\w*)\s*$", lines[i])
        if opening:
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            blocks.append((opening.group(1), i + 2, lines[i + 1:end]))
            i = end
        i += 1
    return blocks


def examples():
    """(line, commands, excerpt) of every example; an empty excerpt only
    asks the commands to succeed."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    found = []
    for language, line, lines in fenced_blocks(text):
        if language == "text" and lines and lines[0].startswith("$ "):
            commands = [l[2:] for l in lines if l.startswith("$ ")]
            found.append((line, commands, lines))
        elif language == "sh":
            commands = [l for l in lines if l.startswith("build/bin/")]
            if commands:
                found.append((line, commands, []))
    return found


EXAMPLES = examples()


def excerpt_pattern(line):
    """A whole-line pattern: "..." inside a line matches any text."""
    return re.compile("^" + ".*".join(re.escape(part) for part in line.split("...")) + "$")


def missing_lines(excerpt, output_lines):
    """The excerpt's lines that do not occur in order in the output."""
    missing = []
    position = 0
    for line in excerpt:
        if line.startswith("$ ") or line.strip() == "...":
            continue
        pattern = excerpt_pattern(line.rstrip())
        found = next((i for i in range(position, len(output_lines))
                      if pattern.match(output_lines[i])), None)
        if found is None:
            missing.append(line)
        else:
            position = found + 1
    return missing


def test_the_readme_has_examples():
    # The parser must find the README's examples, or the test below checks nothing.
    assert any(excerpt for _, _, excerpt in EXAMPLES)
    assert any(not excerpt for _, _, excerpt in EXAMPLES)


@pytest.mark.parametrize("line,commands,excerpt", EXAMPLES,
                         ids=[f"README.md:{line}" for line, _, _ in EXAMPLES])
def test_example(tmp_path, line, commands, excerpt):
    os.symlink(BUILD_DIR, tmp_path / "build")
    output = []
    for command in commands:
        done = subprocess.run(["bash", "-c", command], cwd=tmp_path, capture_output=True,
                              timeout=240)
        assert done.returncode == 0, (
            f"README.md:{line}: `{command}` ended with status {done.returncode}: "
            f"{done.stderr.decode('utf-8', 'replace')}")
        # The scanner rewrites its progress line with carriage returns.
        output += [l.rstrip() for l in re.split(r"\r|\n", done.stdout.decode("utf-8", "replace"))]
    # The default anchor is 41 MB; pytest keeps the last runs' folders.
    for made in tmp_path.glob("M*.txt"):
        made.unlink()
    missing = missing_lines(excerpt, output)
    assert not missing, (f"README.md:{line}: these lines of the example do not occur, in "
                         f"order, in what `{'; '.join(commands)}` prints now:\n"
                         + "\n".join(missing))
