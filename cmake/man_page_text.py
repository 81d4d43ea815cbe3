"""A program's --help text laid out for help2man, which makes the man pages.

    man_page_text.py PROGRAM --help | --version

runs PROGRAM with the option and prints what it printed, with --help's text
reshaped into the forms help2man reads; the words stay the program's own.
help2man takes a heading "Options:" or "Files:" as the start of the OPTIONS
or FILES section, and an option's description as continued only by lines
indented like its first line; the programs' texts group options under
headings of their own and wrap descriptions at a fixed column, so:

  - the synopsis' continuation lines become help2man's "or:" forms (a
    wrapped line joins the form it continues);
  - every heading over options (its first line starts with an option, or an
    operand and an option: "DATA, --sn FILE") opens OPTIONS, where the
    first such group stands; later ones follow in it, their headings
    dropped, so that options never land in FILES;
  - each option's tag goes on a line of its own, its description below it,
    every line at one indent (help2man's .TP paragraph);
  - "Exit status:" becomes the section EXIT STATUS;
  - a paragraph of its own after the first heading (a note such as
    "Warnings (...)") moves up to the description, so that it does not end
    up in whatever section came before it.

Python, not shell: the tag of a line such as "  DATA, --sn FILE a table"
ends where the description's column starts, which only the lines after it
tell.
"""
import re
import subprocess
import sys

HEADING = re.compile(r"^[A-Z][^:]*:$")
OPTION_START = re.compile(r"^(-|[A-Z][A-Z_]*, -)")
DESCRIPTION_INDENT = " " * 20  # help2man: a description on the next line, 20 or more spaces


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def split_synopsis(lines, program):
    """The usage lines as help2man's forms, and the index after them."""
    forms = [lines[0]]
    i = 1
    while i < len(lines) and lines[i].startswith(" "):
        text = lines[i].strip()
        if text.startswith("or:"):
            forms.append("  " + text)
        elif text.split()[0] == program:
            forms.append("  or:  " + text)
        else:
            forms[-1] += " " + text
        i += 1
    return forms, i


def split_tag(first, column):
    """(tag, start of the description or None) of an entry's first line;
    column is where its description's later lines start, or None."""
    text = first.strip()
    pair = re.split(r"(?<=\S)  +(?=\S)", text, maxsplit=1)
    if len(pair) == 2:
        return pair[0], pair[1]
    if (column and len(first) > column and first[column - 1] == " " and first[column] != " "
            and re.search("[a-z]", first[column:])):
        # The description starts at its column (a metavariable there, in
        # capitals, still belongs to the tag: "--bao MEANS COV").
        return first[:column].strip(), first[column:]
    return text, None


def option_entries(body):
    """The lines of one option group as help2man reads them: each tag alone,
    its description below at DESCRIPTION_INDENT; lines indented deeper than
    the description (a list inside it, "known Mersenne prime  (...)") become
    tagged paragraphs of their own, each continued at its description's
    column, and the description's lines after them one indented paragraph."""
    entries = []
    for line in body:
        if indent_of(line) <= 10:
            entries.append([line, []])
        elif entries:
            entries[-1][1].append(line)
    result = []
    for first, rest in entries:
        column = min((indent_of(line) for line in rest), default=None)
        tag, head = split_tag(first, column)
        result.append("  " + tag)
        if head:
            result.append(DESCRIPTION_INDENT + head)
        nested_column = None
        after_list = False
        for line in rest:
            depth = indent_of(line)
            if depth == column and after_list:
                # One line, so that help2man takes no line of it for a tag.
                result[-1] += " " + line.strip()
            elif depth == column and nested_column is not None:
                nested_column = None
                after_list = True
                result.append(DESCRIPTION_INDENT + line.strip())
            elif depth == column:
                result.append(DESCRIPTION_INDENT + line.strip())
            elif nested_column is None or depth < nested_column[0] + 2:
                inner_tag, inner = split_tag(line, None)
                prefix = DESCRIPTION_INDENT + "  " + inner_tag + "  "
                nested_column = (depth, len(prefix))
                result.append(prefix + (inner or ""))
            else:
                result.append(" " * nested_column[1] + line.strip())
    return result


def reshape(text, program):
    lines = text.split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    if not lines or not lines[0].startswith("Usage:"):
        return text
    synopsis, i = split_synopsis(lines, program)
    description = []
    sections = []  # lines after the description
    options_open = False
    seen_heading = False
    after_blank = False
    while i < len(lines):
        line = lines[i]
        if line == "":
            after_blank = True
            (sections if seen_heading else description).append("")
            i += 1
            continue
        if HEADING.match(line):
            seen_heading = True
            body_end = i + 1
            while body_end < len(lines) and lines[body_end].startswith(" "):
                body_end += 1
            body = lines[i + 1:body_end]
            if body and OPTION_START.match(body[0].strip()):
                if not options_open:
                    sections.append("Options:")
                    options_open = True
                sections.extend(option_entries(body))
            elif line == "Files:" and len({indent_of(text) for text in body}) == 1:
                # Prose: left-justified paragraphs of FILES.
                sections.append(line)
                sections.extend(text.strip() for text in body)
            else:
                sections.append("*Exit status*" if line == "Exit status:" else line)
                sections.extend(body)
            i = body_end
            after_blank = False
            continue
        if seen_heading and after_blank and not line.startswith(" "):
            # A paragraph of its own: back to the description.
            end = i
            while end < len(lines) and lines[end] != "":
                end += 1
            description.extend([""] + lines[i:end])
            i = end
            continue
        (sections if seen_heading else description).append(line)
        after_blank = False
        i += 1
    while description and description[-1] == "":
        description.pop()
    return "\n".join(synopsis + description + [""] + sections) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: man_page_text.py PROGRAM --help | --version\n")
        return 2
    program, option = argv[1], argv[2]
    run = subprocess.run([program, option], capture_output=True, text=True)
    output = run.stdout
    if option == "--help":
        name = output.split()[1] if output.startswith("Usage:") else ""
        output = reshape(output, name)
    sys.stdout.write(output)
    sys.stderr.write(run.stderr)
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
