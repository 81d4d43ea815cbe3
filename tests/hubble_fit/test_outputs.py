"""--json and --plot: the files are written whole, the JSON document holds
what the table prints, and the figure is well-formed SVG with a curve for
every model."""
import json
import os
import subprocess
import xml.etree.ElementTree as ElementTree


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
    assert labels == ["flat LCDM", "first edition, stored", "first edition, refitted",
                      "micro-tuned edition, stored", "micro-tuned edition, refitted"]
    rows = {line[:30].strip(): line for line in plain.splitlines()}
    for model in document["models"]:
        row = rows[model["label"]]
        for e in model["free"]:
            assert "%s = %.4f ± %.4f" % (e["name"], e["value"], e["error"]) in row
        for key, form in (("M", " %.4f "), ("chi2", " %.3f "), ("AIC", " %.3f "), ("BIC", " %.3f "),
                          ("delta_BIC", " %+.3f ")):
            assert form % model[key] in row, key
        assert row.endswith(model["reading"])
        assert model["AIC"] == model["chi2"] + 2 * model["k"]

    svg = ElementTree.parse(tmp_path / "fit.svg").getroot()
    text = "".join(svg.itertext())
    for label in labels:
        assert label in text
