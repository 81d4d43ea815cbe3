"""Two scans at once on one work file keep every line.

For any work file (assignments of any tester's forms, comments, sections,
blank lines; LF, CRLF or lone-CR line ends; with or without a byte-order
mark and a last line end), two exponent_scanner runs started together, each
adding its own survivors, leave a file that begins with every byte of the
old one and holds each run's new lines once.  Real processes on one file;
Hypothesis chooses the files (derandomized, so every run tries the same).

Run by CTest as robustness_concurrent_work_file, with DN_SCANNER set.
"""

import os
import subprocess
import tempfile

from hypothesis import HealthCheck, given, settings, strategies as st

SCANNER = os.environ["DN_SCANNER"]

# Two scans whose survivors at --factor-bits 32 differ, handed out below the
# frontier: (arguments, lines).
RUNS = [
    (["--factor-bits", "32", "--below-frontier", "--mersenne-tune", "21.7", "3", "1000", ""],
     {"PRP=1,2,23971,-1,32,2", "PRP=1,2,23627,-1,32,2"}),
    (["--factor-bits", "32", "--below-frontier", "--mersenne-tune", "23.1", "3", "1000", ""],
     {"PRP=1,2,46679,-1,32,2", "PRP=1,2,46747,-1,32,2",
      "PRP=1,2,46477,-1,32,2", "PRP=1,2,45943,-1,32,2"}),
]
OURS = {p for _, lines in RUNS for line in lines for p in [line.split(",")[2]]}

exponents = st.integers(min_value=2, max_value=10**12).filter(lambda p: str(p) not in OURS)
entry = st.one_of(
    st.builds("PRP=1,2,{},-1,{},0".format, exponents, st.integers(1, 99)),
    st.builds('PRP="N/A,1,2,{},-1,{},0"'.format, exponents, st.integers(1, 99)),
    st.builds("Test={},70,0".format, exponents),
    st.builds("DoubleCheck=0123456789ABCDEF0123456789ABCDEF,{},74,1".format, exponents),
    st.sampled_from(["# a comment", "; old", "// note", "[Worker #1]", "", "  \t",
                     "Worker=1"]),
)
work_files = st.builds(
    lambda bom, lines, end, last: ("\ufeff" if bom else "") + end.join(lines) +
    (end if last and lines else ""),
    st.booleans(), st.lists(entry, max_size=12), st.sampled_from(["\n", "\r\n", "\r"]),
    st.booleans())


def scan_together(folder, old):
    path = os.path.join(folder, "w.txt")
    with open(path, "wb") as f:
        f.write(old)
    runs = [subprocess.Popen([SCANNER, *arguments, "--worktodo", "w.txt"], cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            for arguments, _ in RUNS]
    for run in runs:
        out, err = run.communicate(timeout=60)
        assert run.returncode == 0, err.decode()
        assert b"Added " in out, out.decode()
    with open(path, "rb") as f:
        return f.read()


@settings(max_examples=40, deadline=None, derandomize=True,
          suppress_health_check=[HealthCheck.too_slow])
@given(work_files)
def test_two_concurrent_scans_keep_every_line(text):
    old = text.encode("utf-8")
    with tempfile.TemporaryDirectory() as folder:
        new = scan_together(folder, old)
    assert new.startswith(old), "the old bytes were changed"
    added = new[len(old):].decode().replace("\r\n", "\n").replace("\r", "\n").split("\n")
    added = [line for line in added if line]
    wanted = sorted(line for _, lines in RUNS for line in lines)
    assert sorted(added) == wanted, added
