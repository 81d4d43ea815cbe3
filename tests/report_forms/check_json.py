#!/usr/bin/env python3
"""Checks a report's --json document against its text report.

    check_json.py REPORT DOCUMENT TEXT

REPORT is unification_report or derived_exponent_report, DOCUMENT the
standard output of `REPORT --json`, TEXT that of `REPORT`.  The document is
read with Python's json module.  Every line of the text report that shows a
value is made again from the document's values with the report's own printf
format (Python's % operator rounds as C's printf does: both round the exact
binary value), and must appear in the text, in the order of the text.  Then
every value of the document must have been used by one of those lines, except
the few the text report does not print (listed below), so that the document
can hold nothing the text disagrees with and the text nothing the document
lacks.
"""
import json
import sys


class Tracked:
    """A JSON object or array that records the paths of the leaves read."""

    def __init__(self, value, path, used):
        self.value, self.path, self.used = value, path, used

    def __getitem__(self, key):
        child = self.value[key]
        path = self.path + (key,)
        if isinstance(child, (dict, list)):
            return Tracked(child, path, self.used)
        self.used.add(path)
        return child

    def __iter__(self):
        return (self[i] for i in range(len(self.value)))

    def __len__(self):
        return len(self.value)


def leaves(value, path=()):
    if isinstance(value, dict):
        for k, v in value.items():
            yield from leaves(v, path + (k,))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from leaves(v, path + (i,))
    else:
        yield path


def verdict_words(box_line):
    """The words of a verdict box line without frame, stars and padding."""
    return box_line.strip("|* ")


def unification_lines(d):
    sn, cf = d["supernova_fit"], d["constant_fits"]
    p = sn["params"]
    out = [
        ("  k       = %.6f  (from chi^2 minimization)", p["k"]),
        ("  r0      = %.6f  (from chi^2 minimization)", p["r0"]),
        ("  Omega0  = %.6f  (from chi^2 minimization)", p["Omega0"]),
        ("  s0      = %.6f  (from chi^2 minimization)", p["s0"]),
        ("  alpha   = %.6f  (from chi^2 minimization)", p["alpha"]),
        ("  beta    = %.6f  (from chi^2 minimization)", p["beta"]),
        ("  gamma   = %.6f  (from chi^2 minimization)", p["gamma"]),
        ("  c0      = %.6f  (symbolic units, lambda=90.75)", p["c0"]),
        ("  H0      = %.1f km/s/Mpc", p["H0"]),
        ("  M       = %.1f mag", p["M"]),
    ]
    assert len(sn["rows"]) == 14
    for r in sn["rows"]:
        out.append(("  %.3f   %7.2f   %7.2f   %+6.2f   %.2f   %7.3f",
                    r["z"], r["mu_obs"], r["mu_C"], r["Delta_mu"], r["pull"], r["chi2"]))
        # sigma is not printed; the pull it makes is.
        assert r["pull"] == r["Delta_mu"] / r["sigma"]
    out += [
        ("  chi^2 total           = %.2f", sn["chi2_total"]),
        ("  chi^2/dof (reduced)   = %.3f  %s", sn["reduced_chi2"], sn["reduced_chi2_grade"]),
        ("  Mean residual      = %+.3f mag", sn["mean_residual"]),
        ("  Mean |residual|    = %.3f mag", sn["mean_abs_residual"]),
        ("  Degrees of freedom = %d", sn["degrees_of_freedom"]),
    ]
    f = sn["fits"]
    for q in ("G", "c", "H"):
        out.append(("  %s(z)/%s0 ~ (1+z)^%%.4f  [R^2 = %%.6f, stderr = %%.4f]" % (q, q),
                    f[q]["slope"], f[q]["r_squared"], f[q]["std_err"]))
    for q in ("G", "c", "H"):
        out.append(("  - %s(z) increases with redshift (exponent ~ %%.2f)" % q, f[q]["slope"]))
    for q in ("G", "c", "H"):
        out.append(("  %s(z) = D_n(n_%s, beta_%s, ...) * (1+z)^%%.4f" % (q, q, q), f[q]["slope"]))
    out.append(("            %.4f (G), %.4f (c), %.4f (H)",
                f["G"]["slope"], f["c"]["slope"], f["H"]["slope"]))
    assert len(sn["evolution"]) == 11
    for r in sn["evolution"]:
        out.append(("  %.1f     %8.4f    %10.1f        %7.2f", r["z"], r["G_ratio"], r["c"], r["H"]))
    out.append(("%s", {"perfect_match": "VALIDATION 1 PASSED - PERFECT MATCH",
                       "passed": "VALIDATION 1 PASSED",
                       "partial": "~ VALIDATION 1 PARTIAL ~",
                       "failed": "X VALIDATION 1 FAILED X"}[sn["verdict"]]))
    assert len(cf["rows"]) == 15
    for r in cf["rows"]:
        # Not printed: the error recomputed from the two values.
        assert r["rel_error_from_values"] == \
            abs(r["dn_fitted_value"] - r["codata_value"]) / r["codata_value"]
        out.append(("%-23s %.6e    %.6e    %.2f%% %s", r["name"], r["codata_value"],
                    r["dn_fitted_value"], r["rel_error"] * 100.0, r["grade"]))
    for key, label in (("perfect", "***** Perfect    (< 0.1%)"),
                       ("excellent", "**** Excellent  (< 1.0%)"),
                       ("good", "*** Good       (< 5.0%)"),
                       ("acceptable", "** Acceptable (<10.0%)"),
                       ("poor", "* Poor       (>10.0%)")):
        out.append(("  " + label.replace("%", "%%") + ": %2d  (%.1f%%)",
                    cf[key]["count"], cf[key]["percent"]))
    out.append(("OVERALL PASS RATE (< 5%% error): %.1f%%", cf["pass_rate"]))
    out.append(("%s", {"passed": "VALIDATION 2 PASSED",
                       "partial": "~ VALIDATION 2 PARTIAL ~",
                       "failed": "X VALIDATION 2 FAILED X"}[cf["verdict"]]))
    unprinted = {("supernova_fit", "fits", q, "intercept") for q in "GcH"}
    unprinted |= {("supernova_fit", "rows", i, "sigma") for i in range(14)}
    unprinted |= {("constant_fits", "rows", i, "rel_error_from_values") for i in range(15)}
    return out, unprinted


def derived_lines(d):
    p, sn, cf = d["params"], d["supernova_fit"], d["constant_fits"]
    out = [
        ("  k      = %.6f  [approx phi^0.10]", p["k"]),
        ("  r0     = %.6f  [approx phi^0.10]", p["r0"]),
        ("  Omega0 = %.6f  [approx phi^0.10]", p["Omega0"]),
        ("  s0     = %.6f  [approx 1.0]", p["s0"]),
        ("  alpha  = %.6f  (matter density exponent)", p["alpha"]),
        ("  beta   = %.6f  (scale factor exponent)", p["beta"]),
        ("  gamma  = %.6f  (c-Omega coupling)", p["gamma"]),
        ("  c0     = %.6f  (symbolic speed unit)", p["c0"]),
        ("  H0     = %.1f km/s/Mpc", p["H0"]),
        ("  Om_m   = %.1f  (matter density)", p["Om_m"]),
        ("  Om_de  = %.1f  (dark energy density)", p["Om_de"]),
        ("  n_G = alpha + beta     = %.6f + %.6f = %.6f", p["alpha"], p["beta"], p["n_G"]),
        ("  n_c = gamma * alpha    = %.6f * %.6f = %.6f", p["gamma"], p["alpha"], p["n_c"]),
        ("  n_H = [numerical]      = %.6f", p["n_H"]),
    ]
    assert len(sn["rows"]) == 14
    for r in sn["rows"]:
        out.append(("z = %.3f    %8.3f     %8.3f       %+.2f",
                    r["z"], r["mu_theory"], r["mu_expected"], r["Delta_mu"]))
        # Not printed: the row's term of chi2_dof.
        assert r["chi2"] == r["Delta_mu"] * r["Delta_mu"]
    out += [
        ("chi^2/dof = %.3f %s", sn["chi2_dof"], sn["grade"]),
        ("Mean residual = %+.3f mag", sn["mean_residual"]),
    ]
    f = sn["fits"]
    theory = {
        "G": ("  Theoretical: n_G = alpha + beta = %.6f + %.6f = %.6f", p["alpha"], p["beta"]),
        "c": ("  Theoretical: n_c = gamma * alpha = %.6f * %.6f = %.6f", p["gamma"], p["alpha"]),
        "H": ("  Theoretical: n_H = [numerical from Friedmann] = %.6f",),
    }
    for q in ("G", "c", "H"):
        out.append(theory[q] + (f[q]["stored"],))
        out.append(("  Empirical fit: n_%s = %%.4f  [R^2 = %%.6f, stderr = %%.4f]" % q,
                    f[q]["slope"], f[q]["r_squared"], f[q]["std_err"]))
        out.append(("  Error: %.6f (%.4f%%)", f[q]["error"], f[q]["percent"]))
    out += [
        ("  G(z) = D_n(...) * (1+z)^(alpha+beta)     = D_n(...) * (1+z)^%.6f", p["n_G"]),
        ("  c(z) = D_n(...) * (1+z)^(gamma*alpha)    = D_n(...) * (1+z)^%.6f", p["n_c"]),
        ("  H(z) = D_n(...) * (1+z)^n_H              = D_n(...) * (1+z)^%.6f", p["n_H"]),
        ("%s", sn["verdict"]),
    ]
    assert len(cf["rows"]) == 15
    for r in cf["rows"]:
        out.append(("%-18s  %13.6e  %13.6e  %7.2f%%  %s", r["name"], r["codata_value"],
                    r["dn_prediction"], r["error_percent"], r["grade"]))
    out += [
        ("Pass rate: %d/15 (%.1f%%)", cf["passes"], cf["pass_rate"]),
        ("  Perfect (<0.1%%):    %d", cf["perfect"]),
        ("  Excellent (<1%%):   %d", cf["excellent"]),
        ("  Good (<5%%):        %d", cf["good"]),
        ("%s", cf["verdict"]),
    ]
    unprinted = {("supernova_fit", "fits", q, "intercept") for q in "GcH"}
    unprinted |= {("supernova_fit", "rows", i, "chi2") for i in range(14)}
    return out, unprinted


def main():
    report, document_file, text_file = sys.argv[1:4]
    with open(document_file, encoding="utf-8") as f:
        document = json.load(f)
    with open(text_file, encoding="utf-8", newline="") as f:
        text = f.read().replace("\r\n", "\n").split("\n")

    used = set()
    tracked = Tracked(document, (), used)
    assert tracked["report"] == report
    assert tracked["edition"] in ("first_edition", "micro_tuned")
    make = {"unification_report": unification_lines,
            "derived_exponent_report": derived_lines}[report]
    expected, unprinted = make(tracked)

    failures = 0
    at = 0  # lines are looked for in the text's order
    for fmt, *values in expected:
        line = fmt % tuple(values)
        if fmt == "%s":  # a verdict: the words of a box line
            matches = [i for i in range(at, len(text)) if verdict_words(text[i]) == line]
        else:
            matches = [i for i in range(at, len(text)) if text[i] == line]
        if not matches:
            print("not in the text report (after line %d): %r" % (at + 1, line))
            failures += 1
        else:
            at = matches[0] + 1

    missing = set(leaves(document)) - used - unprinted
    for path in sorted(missing, key=str):
        print("a value of the document that no checked line shows:", path)
        failures += 1
    if failures:
        sys.exit(1)
    print("%s: %d lines made from %d values of the document match the text report"
          % (report, len(expected), len(used)))


if __name__ == "__main__":
    main()
