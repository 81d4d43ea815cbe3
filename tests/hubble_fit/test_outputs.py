"""--json and --plot: the files are written whole, the JSON document holds
what the table prints, and the figure is well-formed SVG with a curve for
every model."""
import json
import os
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest


def drawn_text(path):
    """The words an SVG file draws (its <text> elements, not its metadata)."""
    root = ElementTree.parse(path).getroot()
    return "\n".join("".join(t.itertext()) for t in root.iter("{http://www.w3.org/2000/svg}text"))


def run(cwd, *args):
    """The supernovae alone, as hubble_fit DATA runs them."""
    return subprocess.run([os.environ["DN_HUBBLE"], "--probes", "sn", *args], cwd=cwd, capture_output=True,
                          text=True, check=True)


def test_json_and_plot_files(tmp_path):
    plain = run(tmp_path).stdout
    both = run(tmp_path, "--json", "fit.json", "--plot", "fit.svg")
    assert both.stdout == plain
    assert both.stderr == ""
    assert sorted(os.listdir(tmp_path)) == ["fit.json", "fit.svg"]
    assert json.loads(run(tmp_path, "--json", "-").stdout) == json.load(open(tmp_path / "fit.json"))

    document = json.load(open(tmp_path / "fit.json"))
    assert document["N"] == 40
    labels = [m["label"] for m in document["models"]]
    assert labels == ["flat LCDM", "first edition, stored", "first edition, matter held",
                      "first edition, refitted", "micro-tuned edition, stored",
                      "micro-tuned edition, matter held", "micro-tuned edition, refitted"]
    assert [m["kind"] for m in document["models"]] == [
        "reference", "stored", "matter_held", "refitted", "stored", "matter_held", "refitted"]
    rows = {line[:32].strip(): line for line in plain.splitlines()}
    for model in document["models"]:
        row = rows[model["label"]]
        for e in model["free"]:
            if e["error"] is None:  # a fit at the edge of the model's domain
                assert "%s = %.4f at the domain's edge" % (e["name"], e["value"]) in row
            else:
                assert "%s = %.4f ± %.4f" % (e["name"], e["value"], e["error"]) in row
        for key, form in (("M", " %.4f "), ("chi2", " %.3f "), ("AIC", " %.3f "), ("BIC", " %.3f "),
                          ("delta_BIC", " %+.3f ")):
            assert form % model[key] in row, key
        assert row.endswith(model["reading"])
        assert model["AIC"] == model["chi2"] + 2 * model["k"]

    text = drawn_text(tmp_path / "fit.svg")
    for label in labels:
        assert label in text


def run_any(cwd, *args):
    return subprocess.run([os.environ["DN_HUBBLE"], *args], cwd=cwd, capture_output=True)


def test_outputs_are_all_or_nothing(tmp_path):
    """Every output path is checked, and every output written to a temporary
    file, before the first file is replaced."""
    (tmp_path / "fit.json").write_text("old\n")
    (tmp_path / "folder").mkdir()
    os.mkfifo(tmp_path / "pipe")
    cases = [
        (["--json", "fit.json", "--plot", "no/such/folder/x.svg"],
         b"hubble_fit: cannot write no/such/folder/x.svg: No such file or directory"
         b" (no output file was replaced)\n"),
        (["--json", "fit.json", "--plot", "folder"],
         b"hubble_fit: cannot write folder: it is a directory, not a regular file\n"),
        (["--json", "fit.json", "--plot", "pipe"],
         b"hubble_fit: cannot write pipe: it is a FIFO, not a regular file\n"),
        (["--json", "fit.json", "--plot", "fit.json"],
         b"hubble_fit: --json and --plot name the same file 'fit.json'\n"),
    ]
    for args, message in cases:
        done = run_any(tmp_path, "--probes", "sn", *args)
        assert (done.returncode, done.stdout, done.stderr) == (1, b"", message), args
        assert (tmp_path / "fit.json").read_text() == "old\n"
        assert sorted(os.listdir(tmp_path)) == ["fit.json", "folder", "pipe"]


def test_symbolic_link_is_written_through(tmp_path):
    (tmp_path / "real.json").write_text("old\n")
    os.symlink("real.json", tmp_path / "link.json")
    done = run_any(tmp_path, "--probes", "sn", "--json", "link.json")
    assert done.returncode == 0, done.stderr
    assert os.path.islink(tmp_path / "link.json")
    assert json.load(open(tmp_path / "real.json"))["program"] == "hubble_fit"


def test_file_name_that_is_not_utf8_in_json(tmp_path):
    """A data file's name is carried into the JSON document with its
    undecodable bytes replaced, not an abort."""
    name = b"d\xff.txt"
    source = os.path.join(os.environ["DN_PANTHEON"], "lcparam_DS17f.txt")
    with open(os.path.join(os.fsencode(tmp_path), name), "wb") as out:
        out.write(open(source, "rb").read())
    done = subprocess.run([os.environ["DN_HUBBLE"], "--json", "-", name], cwd=tmp_path,
                          capture_output=True)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout)["data"] == "d\ufffd.txt"


def test_every_probe_in_the_outputs(tmp_path):
    """The default run: every shipped probe alone and together, in the JSON
    document as in the tables, and one figure panel per probe."""
    text = run_any(tmp_path, "--json", "all.json", "--plot", "all.svg").stdout.decode()
    document = json.load(open(tmp_path / "all.json"))
    assert [p["key"] for p in document["probes"]] == ["sn", "bao+cmb", "cc", "gdot"]
    assert list(document["each_probe_alone"]) == ["sn", "bao+cmb", "cc", "gdot"]
    assert document["models"] == document["joint"]
    # Union3 in Pantheon's place, jointly; the probes under an assumption
    # beside every joint row, never in its chi^2.
    assert document["joint_with_union3"]["probes"] == "union3+bao+cmb+cc+gdot"
    assert [p["key"] for p in document["under_an_assumption"]] == ["clock", "quasar", "bbn"]
    assert all(p["assumption"] for p in document["under_an_assumption"])
    cmb = document["probes"][1]["cmb_acoustic_scale"]
    assert cmb["value"] == pytest.approx(100 / (1.04110 * 1.018417), rel=1e-15)
    assert cmb["sigma"] / cmb["value"] == pytest.approx(0.00053 / 1.04110, rel=1e-12)
    joint = {row["label"]: row for row in document["joint"]}
    for label, row in joint.items():
        assert row["N"] == 85
        assert list(row["under_an_assumption"]) == ["clock", "quasar", "bbn"]
        assert sum(part["chi2"] for part in row["probes"].values()) == pytest.approx(row["chi2"])
        line = next(l for l in text.split("== All probes together")[1].splitlines()
                    if l.startswith(label + " "))
        assert " %.3f " % row["chi2"] in line
    lcdm_bao = document["each_probe_alone"]["bao+cmb"][0]["free"][0]
    assert " Om = %.4f ± %.4f" % (lcdm_bao["value"], lcdm_bao["error"]) in text
    titles = drawn_text(tmp_path / "all.svg")
    for panel in ("supernovae", "BAO: D_M/r_d", "BAO: D_H/r_d", "cosmic chronometers", "Gdot/G"):
        assert panel in titles


def test_each_probe_runs_alone(tmp_path):
    """A run of one probe other than the supernovae holds what that probe
    cannot determine, and with one datum refits nothing, instead of failing."""
    for probe, heading in (("bao", "== BAO alone"), ("cc", "== Cosmic chronometers alone"),
                           ("gdot", "== Gdot/G alone"),
                           ("bao,cmb", "== BAO with the CMB acoustic scale")):
        done = run_any(tmp_path, "--probes", probe)
        assert done.returncode == 0, (probe, done.stderr)
        assert heading.encode() in done.stdout and b"== Verdict ==" in done.stdout
    # Union3 alone: its one table, as the supernovae alone have, the offset of
    # its distance moduli marginalised.
    union3 = run_any(tmp_path, "--probes", "union3").stdout.decode()
    assert union3.startswith("Data: 22 supernovae from the shipped lcparam_full.txt (Union3")
    assert "holds distance moduli: the offset" in union3
    gdot = run_any(tmp_path, "--gdot", "1e-13,1e-13", "--json", "-")
    rows = json.loads(gdot.stdout)["models"]
    assert [row["too_few_data"] for row in rows] == [False, False, True, True, False, True, True]
    assert rows[0]["held"] == ["Om"]


def test_data_vector_from_files(tmp_path):
    """--data reads the shipped BAO files as a data vector: the same chi^2
    and r_d as the BAO probe, row by row; a CMB distance at z = 1090 joins
    them under one r_d, in every output."""
    desi = os.path.join(os.environ["DN_PANTHEON"], "..", "desi_dr2_bao")
    means, cov = os.path.join(desi, "desi_dr2_bao_mean.txt"), os.path.join(desi, "desi_dr2_bao_cov.txt")
    bao = json.loads(run_any(tmp_path, "--probes", "bao", "--json", "-").stdout)["models"]
    data = json.loads(run_any(tmp_path, "--data", means, cov, "--json", "-").stdout)["models"]
    assert [(r["chi2"], r["probes"]["data"]["r_d"]) for r in data] == \
        [(r["chi2"], r["probes"]["bao"]["r_d"]) for r in bao]
    (tmp_path / "cmb.txt").write_text("1090 94.4 DM_over_rs\n")
    (tmp_path / "cmb_cov.txt").write_text("0.09\n")
    done = run_any(tmp_path, "--data", means, cov, "--data", "cmb.txt", "cmb_cov.txt", "--probes",
                   "data,cc", "--json", "both.json", "--plot", "both.svg")
    assert done.returncode == 0, done.stderr
    assert b"  data  14 values (7 DM_over_rs, 6 DH_over_rs, 1 DV_over_rs)" in done.stdout
    document = json.load(open(tmp_path / "both.json"))
    assert [p["key"] for p in document["probes"]] == ["data", "cc"]
    assert document["probes"][0]["data"] == [means, "cmb.txt"]
    assert all(row["k"] == len(row["free"]) + 2 for row in document["joint"])
    assert "data vector: whitened residuals" in drawn_text(tmp_path / "both.svg")
    refused = run_any(tmp_path, "--probes", "data")
    assert (refused.returncode, refused.stderr) == (1, b"hubble_fit: --probes data needs --data MEANS COV\n")


def test_shipped_gdot_by_name_and_free_sets_per_edition(tmp_path):
    """--gdot llr2018 takes the earlier measurement (llr2021 is the default);
    each edition takes its own free set, the beta,gamma refit a row of its
    own unless that is the set."""
    def document(*args):
        done = run_any(tmp_path, "--json", "-", *args)
        assert done.returncode == 0, done.stderr
        return json.loads(done.stdout)

    for name, value, who in (("llr2018", 7.1e-14, "Hofmann"), ("llr2021", -5.0e-15, "Biskupek")):
        gdot = document("--probes", "bao,gdot", "--gdot", name)["probes"][1]
        assert (gdot["value_per_year"], gdot["data"].endswith(".txt")) == (value, True)
        assert who in gdot["measurement"]
    assert document("--probes", "bao,gdot")["probes"][1]["value_per_year"] == -5.0e-15
    rows = document("--probes", "bao,cc", "--free", "first:beta,gamma;micro:beta,gamma,Om_de")["joint"]
    assert [(r["label"], [p["name"] for p in r["free"]]) for r in rows] == [
        ("flat LCDM", ["Om"]),
        ("first edition, stored", []),
        ("first edition, refitted", ["beta", "gamma"]),
        ("micro-tuned edition, stored", []),
        ("micro-tuned edition, matter held", ["beta", "gamma"]),
        ("micro-tuned edition, refitted", ["beta", "gamma", "Om_de"]),
    ]
