"""--plot: the pulls the figure draws are the chi^2 table's residuals.

Each pull panel carries, in its <metadata>, the pulls it is drawn from (per
model, the probe's rows drawn there); over a probe's panels every row is
drawn once and each model's squares sum to its chi^2 for that probe in the
JSON document, which holds what the table prints.  The figure's words are
the text's, and the supernovae are binned as the figure says."""
import json
import os
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

SVG = "{http://www.w3.org/2000/svg}"
PANTHEON = os.environ["DN_PANTHEON"]
FULL = os.path.join(PANTHEON, "lcparam_full_long_zhel.txt")
DESI = os.path.join(PANTHEON, "..", "desi_dr2_bao")


def run(cwd, *args):
    done = subprocess.run([os.environ["DN_HUBBLE"], "--json", "fit.json", "--plot", "fit.svg", *args],
                          cwd=cwd, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    root = ElementTree.parse(cwd / "fit.svg").getroot()
    return json.load(open(cwd / "fit.json")), root


def figure_pulls(root):
    """{probe: [metadata of each of its pull panels]}."""
    blocks = {}
    for element in root.iter(SVG + "metadata"):
        block = json.loads(element.text)
        blocks.setdefault(block["probe"], []).append(block)
    return blocks


def drawn_text(root):
    """The figure's words, without the metadata."""
    return "\n".join("".join(t.itertext()) for t in root.iter(SVG + "text"))


def table_chi2(document):
    """{probe: {model: chi^2}} of the rows the figure draws: the joint fit's,
    or those of the one probe."""
    chi2 = {}
    for row in document["models"]:
        for key, part in row["probes"].items():
            chi2.setdefault(key, {})[row["label"]] = part["chi2"]
    return chi2


RUNS = [
    ("every shipped probe", []),
    ("two probes with one under an assumption", ["--probes", "sn,cc,bbn"]),
    ("the 40 bins alone", ["--probes", "sn"]),
    ("the 1048 rows alone, binned", [FULL]),
    ("the 1048 rows with every probe", ["--probes", "sn,bao,cc,gdot", "--sn", FULL]),
    ("--bin on the 40 bins with BAO", ["--probes", "sn,bao", "--bin", "7"]),
    ("Union3 alone", ["--probes", "union3"]),
    ("Union3 with BAO and the CMB point", ["--probes", "union3,bao,cmb"]),
    ("a data vector", ["--data", os.path.join(DESI, "desi_dr2_bao_mean.txt"),
                       os.path.join(DESI, "desi_dr2_bao_cov.txt"), "--probes", "data,cc"]),
]


@pytest.mark.parametrize("args", [r[1] for r in RUNS], ids=[r[0] for r in RUNS])
def test_pulls_sum_to_the_tables_chi2(args, tmp_path):
    document, root = run(tmp_path, *args)
    sizes = {p["key"]: p["N"] for p in document["probes"]}
    blocks = figure_pulls(root)
    chi2 = table_chi2(document)
    assumed = [p["key"] for p in document["under_an_assumption"]]
    assert sorted(blocks) == sorted(list(sizes) + assumed)
    # The probes under an assumption: each model's pull as the JSON has it.
    for key in assumed:
        (block,) = blocks.pop(key)
        for row in document["models"]:
            assert block["pulls"][row["label"]] == \
                [pytest.approx(row["under_an_assumption"][key]["pull"], rel=1e-12)]
    for key, panels in blocks.items():
        rows = sorted(r for b in panels for r in b["rows"])
        assert rows == list(range(sizes[key])), key
        for label, expected in chi2[key].items():
            pulls = [w for b in panels for w in b["pulls"][label]]
            assert sum(w * w for w in pulls) == pytest.approx(expected, rel=1e-9, abs=1e-12), \
                (key, label)
        # The data are drawn as pulls against flat LCDM: its own are the
        # points, and every other model's lie at a distance from them.
        assert list(panels[0]["pulls"])[0] == "flat LCDM"


def test_stored_first_edition_stands_out_on_bao(tmp_path):
    """The first edition's stored record is some 60 worse in chi^2 than flat
    LCDM on the BAO alone: the pull panels' legend says so beside each
    curve."""
    document, root = run(tmp_path, "--probes", "sn,bao")
    chi2 = table_chi2(document)["bao"]
    assert chi2["first edition, stored"] - chi2["flat LCDM"] > 55
    text = drawn_text(root)
    for label, value in chi2.items():
        assert "%s: χ² = %.2f" % (label, value) in text


def test_binning_is_stated(tmp_path):
    _, root = run(tmp_path, FULL)
    text = drawn_text(root)
    assert "1048 supernovae in 30 bins of log z" in text
    assert "binned above 200 rows (--bin N sets the count)" in text
    assert [b["bins"] for b in figure_pulls(root)["sn"]] == [30]
    _, root = run(tmp_path, FULL, "--bin", "12")
    assert "1048 supernovae in 12 bins of log z" in drawn_text(root)
    assert [b["bins"] for b in figure_pulls(root)["sn"]] == [12]
    _, root = run(tmp_path, "--probes", "sn")
    assert "each of the 40 supernovae" in drawn_text(root)
    assert [b["bins"] for b in figure_pulls(root)["sn"]] == [None]


def test_a_distance_modulus_table_is_worded_as_the_text(tmp_path):
    """A table of distance moduli has an offset, not M: the figure says so
    where the table's column does."""
    table = open(os.path.join(PANTHEON, "lcparam_DS17f.txt")).read().replace(" mb ", " MU ", 1)
    (tmp_path / "mu.txt").write_text(table)
    plain = subprocess.run([os.environ["DN_HUBBLE"], "mu.txt", "--columns", "mu=MU"], cwd=tmp_path,
                           capture_output=True, text=True, check=True).stdout
    assert any(" offset " in line for line in plain.splitlines() if line.startswith("model "))
    _, root = run(tmp_path, "mu.txt", "--columns", "mu=MU")
    text = drawn_text(root)
    assert "the offset marginalised" in text and "μ − offset (mag)" in text
    assert "M marginalised" not in text and "m − M" not in text


def test_gdot_is_drawn_signed(tmp_path):
    """Gdot/G: every model's signed pull on a symmetric-log axis, its value
    beside its name."""
    document, root = run(tmp_path)
    (block,) = figure_pulls(root)["gdot"]
    text = drawn_text(root)
    for row in document["models"]:
        pull = block["pulls"][row["label"]][0]
        assert pull * pull == pytest.approx(row["probes"]["gdot"]["chi2"], rel=1e-12)
        assert "%s: %+.2e" % (row["label"], row["Gdot_over_G_per_year"]) in text
    assert block["pulls"]["first edition, stored"][0] < -600
    for tick in ("−1000", "−10", "−1", "0", "1", "10"):
        assert "\n" + tick + "\n" in "\n" + text + "\n"


def test_the_cmb_point_has_a_signed_panel_of_its_own(tmp_path):
    """The CMB's D_M/r_d (a row of the BAO's probe at z = 1090) is drawn as
    each model's pull, model less measurement, like Gdot/G's: the stored
    first edition's 94.12 against the measured 94.32 is a negative pull."""
    document, root = run(tmp_path)
    key = next(p["key"] for p in document["probes"] if p["key"].startswith("bao"))
    size = next(p["N"] for p in document["probes"] if p["key"] == key)
    (cmb,) = [b for b in figure_pulls(root)[key] if b["rows"] == [size - 1]]
    assert cmb["pulls"]["first edition, stored"][0] < -3
    text = drawn_text(root)
    assert "first edition, stored: 94.12" in text and "D_M(z = 1090)/r_d = 94.32 ± 0.05" in text


def test_the_supernova_axes_follow_the_data(tmp_path):
    """The 1048 rows end at z = 2.26: the redshift axes end below 10, and the
    residual axis follows the bins (differences of 0.05 mag show), not +-1
    mag."""
    _, root = run(tmp_path, FULL)
    words = drawn_text(root).split("\n")
    assert "2" in words and "0.01" in words
    assert "10" not in words
    assert "-1.0" not in words and "1.0" not in words
    assert "-0.1" in words and "0.1" in words
