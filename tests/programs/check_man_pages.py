"""The man pages read back as man pages.

    check_man_pages.py MAN LEXGROG PROGRAM_LIST MAN_DIR

For every program of PROGRAM_LIST (<build>/programs.txt: name, tab, summary)
the page MAN_DIR/<program>.1.gz:
  - `man --warnings` renders it with nothing on standard error, and lexgrog
    reads its NAME line as "<program> - <summary>";
  - every option that --help names at the start of an entry is a tag of its
    own under OPTIONS, and no option tag lies in another section (help2man
    once put hubble_fit's file options under FILES);
  - no description is broken: rendered without filling limits (one
    paragraph, one line), a tag holds no description words, and no
    paragraph of a section continues a sentence of the one before it (once
    "separated by", a blank line, then "commas").
Prints what it checked; status 1 on any fault.
"""
import os
import re
import subprocess
import sys

TAG_INDENT = 7  # man's indent of a section's text, where tags stand


def rendered(man, page):
    """The page as man prints it, each paragraph on one line."""
    environment = dict(os.environ, MANWIDTH="2000", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
    run = subprocess.run([man, "--warnings", "--no-hyphenation", "--no-justification", "-l", page],
                         capture_output=True, text=True, env=environment)
    return run.stdout, run.stderr


def sections(text):
    """{SECTION: [lines]} of a rendered page, without blank lines and
    without the footer (its last line: "PROGRAM VERSION  DATE  PAGE(1)")."""
    result = {}
    current = None
    lines = [line for line in text.split("\n") if line.strip()]
    for line in lines[:-1]:
        if re.match(r"^[A-Z][A-Z ]+$", line):
            current = line
            result[current] = []
        elif current:
            result[current].append(line)
    return result


def help_options(program):
    """The options that start an entry of --help (indented, first word)."""
    text = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    found = set()
    for line in text.split("\n"):
        match = re.match(r"^ {1,10}(?:[A-Z][A-Z_]*, )?(--?[A-Za-z][\w-]*)", line)
        if match:
            found.add(match.group(1))
    return found


def indent_of(line):
    return len(line) - len(line.lstrip())


def option_tags(lines):
    """The indexes of the lines that are option tags: an option (or an
    operand and an option) at the tag indent, its description below it,
    indented deeper."""
    return [i for i, line in enumerate(lines[:-1])
            if indent_of(line) == TAG_INDENT and re.match(r"^ *(-|[A-Z][A-Z_]*, -)", line)
            and indent_of(lines[i + 1]) > TAG_INDENT]


def check_page(man, lexgrog, program, summary, page, binary_dir):
    faults = []
    text, warnings = rendered(man, page)
    if warnings.strip():
        faults.append(f"man --warnings: {warnings.strip()}")
    name = subprocess.run([lexgrog, page], capture_output=True, text=True)
    if name.returncode != 0 or f'"{program} - {summary}"' not in name.stdout:
        faults.append(f"lexgrog: {name.stdout.strip()} {name.stderr.strip()}")
    parts = sections(text)
    options = parts.get("OPTIONS", [])
    tags = [options[i].strip() for i in option_tags(options)]
    for section, lines in parts.items():
        if section != "OPTIONS" and option_tags(lines):
            faults.append(f"{section} holds options: {[lines[i].strip() for i in option_tags(lines)]}")
    program_path = os.path.join(binary_dir, "bin", program)
    tag_words = set()
    for tag in tags:
        tag_words.update(re.findall(r"--?[A-Za-z][\w-]*", tag))
        if re.search(r"(^|\s)[a-z]{2,}", tag):
            faults.append(f"the tag '{tag}' holds description words")
    missing = sorted(help_options(program_path) - tag_words)
    if missing:
        faults.append(f"options of --help that are no tag under OPTIONS: {missing}")
    for section, lines in parts.items():
        tag_lines = set(option_tags(lines))
        for i, (before, after) in enumerate(zip(lines, lines[1:])):
            if i in tag_lines or section in ("NAME", "SYNOPSIS"):
                continue
            # A paragraph that opens in lower case after one that stops
            # without a full stop, colon or closing bracket continues it.
            if re.match(r"^ *[a-z]", after) and not re.search(r"[.:;)]$", before.rstrip()):
                faults.append(f"{section}: a broken paragraph: '{before.strip()[-40:]}' / "
                              f"'{after.strip()[:40]}'")
    return faults, len(tags)


def main(argv):
    man, lexgrog, program_list, man_dir = argv[1:5]
    binary_dir = os.path.dirname(os.path.abspath(program_list))
    failed = False
    with open(program_list) as listing:
        programs = [line.rstrip("\n").split("\t", 1) for line in listing if line.strip()]
    for program, summary in programs:
        page = os.path.join(man_dir, program + ".1.gz")
        if not os.path.exists(page):
            print(f"FAIL: {program}: no page {page}")
            failed = True
            continue
        faults, count = check_page(man, lexgrog, program, summary, page, binary_dir)
        for fault in faults:
            print(f"FAIL: {program}: {fault}")
        failed |= bool(faults)
        print(f"{program}: {count} options under OPTIONS, {len(faults)} faults")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
