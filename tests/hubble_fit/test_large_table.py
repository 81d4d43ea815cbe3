"""A supernova table of a million rows, read and fitted whole by hubble_fit
with its address space limited to 250 MB (the run fits in 190 MB): the
shipped 1048 rows, 955 times over (1,000,840 rows), whose chi^2 is 955
times that of the 1048 rows at the same parameters, and whose best fits
are theirs."""
import json
import os
import resource
import subprocess

import pytest

SOURCE = os.path.join(os.environ["DN_PANTHEON"], "lcparam_full_long.txt")
COPIES = 955
ADDRESS_SPACE = 250 * 1024 * 1024

pytestmark = pytest.mark.skipif(
    os.environ.get("DN_SANITIZE") == "ON",
    reason="the sanitizers reserve more address space than the limit")


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


def fit(path, limit):
    done = subprocess.run([os.environ["DN_HUBBLE"], "--json", "-", path],
                          capture_output=True, text=True, preexec_fn=limited if limit else None)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


@pytest.fixture(scope="module")
def million(tmp_path_factory):
    header, *rows = open(SOURCE).read().splitlines(keepends=True)
    path = tmp_path_factory.mktemp("large") / "million.txt"
    with open(path, "w") as out:
        out.write(header)
        for _ in range(COPIES):
            out.writelines(rows)
    yield str(path), len(rows)
    os.remove(path)


def test_a_million_rows_fit_within_250_mb_as_their_1048(million):
    path, rows = million
    large = fit(path, limit=True)
    small = fit(SOURCE, limit=False)
    assert large["N"] == COPIES * rows >= 1000000
    assert [r["label"] for r in large["each_probe_alone"]["sn"]] == \
        [r["label"] for r in small["each_probe_alone"]["sn"]]
    # The minima are the same; the fits stop within their tolerance of them,
    # a thousandth of an error where the data hardly determine a parameter.
    for big, one in zip(large["each_probe_alone"]["sn"], small["each_probe_alone"]["sn"]):
        assert big["chi2"] == pytest.approx(COPIES * one["chi2"], rel=1e-6), big["label"]
        assert big["M"] == pytest.approx(one["M"], abs=1e-3), big["label"]
        errors = {f["name"]: f["error"] for f in one["free"]}
        for name, value in one["parameters"].items():
            error = errors.get(name)
            within = 1e-3 * error if error else 2e-3 if name in errors else 1e-12
            assert big["parameters"][name] == pytest.approx(value, abs=within), \
                (big["label"], name)


def test_the_row_threads_give_the_same_bytes(tmp_path):
    # 20 copies: 20,960 rows, three chunks of rows, the last one short.
    header, *rows = open(SOURCE).read().splitlines(keepends=True)
    path = tmp_path / "copies.txt"
    with open(path, "w") as out:
        out.write(header)
        for _ in range(20):
            out.writelines(rows)
    outputs = [subprocess.run([os.environ["DN_HUBBLE"], "--threads", threads, "--json", "-",
                               str(path)], capture_output=True, check=True).stdout
               for threads in ("1", "2", "3", "16")]
    assert outputs[0].startswith(b"{")
    assert outputs[1:] == outputs[:1] * 3
