"""Bad input to hubble_fit: one line on standard error naming the file and
line or the parameter, status 1, nothing on standard output, and the files
of --json and --plot neither written nor left half-written (an earlier file
under their names stays as it was, and no temporary file is left)."""
import os
import shutil
import subprocess

import pytest

HEADER = "#name zcmb zhel dz mb dmb x1\n"
GOOD_ROWS = "".join("sn%d %.3f %.3f 0 %.4f 0.1 0\n" % (i, z, z, 14.0 + 5 * i / 10)
                    for i, z in enumerate([0.01, 0.05, 0.1, 0.3, 0.6, 1.0]))
COVARIANCE_3 = "3\n1e-4 0 0\n0 1e-4 0\n0 0 1e-4\n"
GOOD3 = HEADER + "".join(GOOD_ROWS.splitlines(True)[:3])
COVARIANCE_FORMAT = (" (the N x N values row by row, whitespace- or comma-separated, the count N "
                     "before them or not)")


def identity(n, scale="1e-4"):
    return "%d\n" % n + "".join(" ".join(scale if i == j else "0" for j in range(n)) + "\n"
                                for i in range(n))


# (case, files {name: text}, arguments, expected standard error)
CASES = [
    ("missing file", {}, ["nothing.txt"],
     "hubble_fit: nothing.txt: cannot open: No such file or directory"),
    ("directory", {"folder/.keep": ""}, ["folder"], "hubble_fit: folder: is a directory, not a file"),
    ("missing covariance", {"d.txt": HEADER + GOOD_ROWS}, ["d.txt", "c.txt"],
     "hubble_fit: c.txt: cannot open: No such file or directory"),
    ("no header", {"d.txt": "\n\n"}, ["d.txt"], "hubble_fit: d.txt: no header row"),
    ("no rows", {"d.txt": HEADER + "# nothing\n"}, ["d.txt"], "hubble_fit: d.txt: no data rows"),
    ("column missing from the header", {"d.txt": "#name zcmb zhel dz mb\n"}, ["d.txt"],
     "hubble_fit: d.txt:1: no column named 'dmb' in the header; name the columns with --columns"
     " (the header has name, zcmb, zhel, dz, mb)"),
    ("too few columns", {"d.txt": HEADER + GOOD_ROWS + "late 0.2 0.2 0 15\n"}, ["d.txt"],
     "hubble_fit: d.txt:8: too few columns (5, need 6)"),
    ("not a number", {"d.txt": HEADER + "a 0.1 0.1 0 1x5 0.1\n"}, ["d.txt"],
     "hubble_fit: d.txt:2: mu is not a finite number: '1x5'"),
    ("NaN", {"d.txt": HEADER + GOOD_ROWS + "b nan 0.1 0 15 0.1\n"}, ["d.txt"],
     "hubble_fit: d.txt:8: z is not a finite number: 'nan'"),
    ("inf", {"d.txt": HEADER + "b 0.1 0.1 0 15 inf\n"}, ["d.txt"],
     "hubble_fit: d.txt:2: err is not a finite number: 'inf'"),
    ("overflow", {"d.txt": HEADER + "b 0.1 1e999 0 15 0.1\n"}, ["d.txt"],
     "hubble_fit: d.txt:2: zhel is not a finite number: '1e999'"),
    ("err zero", {"d.txt": HEADER + GOOD_ROWS + "b 0.1 0.1 0 15 0\n"}, ["d.txt"],
     "hubble_fit: d.txt:8: err must be >= 1e-05 and <= 100, not 0"),
    ("err negative", {"d.txt": HEADER + "b 0.1 0.1 0 15 -0.1\n"}, ["d.txt"],
     "hubble_fit: d.txt:2: err must be >= 1e-05 and <= 100, not -0.1"),
    ("z zero", {"d.txt": HEADER + "b 0 0.1 0 15 0.1\n"}, ["d.txt"],
     "hubble_fit: d.txt:2: z must be >= 1e-05 and <= 1100, not 0"),
    ("zhel -1", {"d.txt": HEADER + "b 0.1 -1 0 15 0.1\n"}, ["d.txt"],
     "hubble_fit: d.txt:2: zhel must be > -0.5 and <= 1100, not -1"),
    ("covariance count differs", {"d.txt": HEADER + GOOD_ROWS, "c.txt": COVARIANCE_3},
     ["d.txt", "c.txt"], "hubble_fit: c.txt: holds a 3 x 3 matrix for the 6 rows of d.txt"),
    ("covariance too short", {"d.txt": GOOD3, "c.txt": "3\n1 0 0\n0 1 0\n0 0\n"},
     ["d.txt", "c.txt"], "hubble_fit: c.txt: ends after 8 of the 9 values" + COVARIANCE_FORMAT),
    ("covariance too long", {"d.txt": GOOD3, "c.txt": COVARIANCE_3 + "0\n"},
     ["d.txt", "c.txt"], "hubble_fit: c.txt:5: more than the 9 values of an 3 x 3 matrix" + COVARIANCE_FORMAT),
    ("covariance count not whole", {"d.txt": GOOD3, "c.txt": "2.5\n"}, ["d.txt", "c.txt"],
     "hubble_fit: c.txt:1: the count must be a whole number from 1 to 100000, not '2.5'"
     + COVARIANCE_FORMAT),
    ("covariance value not a number", {"d.txt": GOOD3, "c.txt": "3\n1 0 0\n0 nan 0\n0 0 1\n"},
     ["d.txt", "c.txt"], "hubble_fit: c.txt:3: not a finite number: 'nan'"),
    ("covariance not symmetric", {"d.txt": GOOD3, "c.txt": "3\n1 0 0\n0 1 0.5\n0 0.25 1\n"},
     ["d.txt", "c.txt"],
     "hubble_fit: c.txt: not symmetric: row 3, column 2 holds 0.25, its mirror 0.5"),
    ("covariance not positive definite",
     {"d.txt": HEADER + GOOD_ROWS, "c.txt": identity(6).replace("1e-4 0 0", "-1 0 0", 1)},
     ["d.txt", "c.txt"],
     "hubble_fit: c.txt: the covariance (with the errors squared on its diagonal) is not "
     "positive definite"),
    ("unknown --free name", {}, ["--free", "beta,delta"],
     "hubble_fit: --free: no record has a parameter 'delta' (the first edition has k, r0, "
     "Omega0, s0, alpha, beta, gamma, c0, H0, M; the micro-tuned edition has k, r0, Omega0, s0, "
     "alpha, beta, gamma, c0, H0, Om_m, Om_de, n_G, n_c, n_H)"),
    ("empty --free name", {}, ["--free", "beta,,gamma"],
     "hubble_fit: --free: empty parameter name in 'beta,,gamma'"),
    ("singular free set", {}, ["--free", "alpha,beta,gamma"],
     "hubble_fit: --free alpha,beta,gamma: the first edition's alpha, beta and gamma cannot be "
     "told apart by the data (singular curvature matrix)"),
    # The refusals of the probes and free sets that cannot go together.
    ("Union3 with Pantheon", {}, ["--probes", "sn,union3"],
     "hubble_fit: --probes: sn and union3: Union3 and Pantheon share supernovae (Union3's 22 "
     "nodes are compressed from a sample that holds most of Pantheon's), so their chi^2 cannot "
     "be added: use one of them"),
    ("the CMB point without BAO", {}, ["--probes", "cmb,sn"],
     "hubble_fit: --probes: cmb without bao: the CMB acoustic scale is one D_M(z_*)/r_d point "
     "that shares BAO's free 1/r_d, so alone it determines nothing; run it with bao"),
    ("only probes under an assumption", {}, ["--probes", "clock,bbn"],
     "hubble_fit: --probes: clock, quasar and bbn are predictions set beside fitted models: "
     "name at least one of the others with them"),
    ("unknown per-edition free name", {}, ["--free", "micro:beta,gamma,Om_m;first:beta,Om_m"],
     "hubble_fit: --free: the first edition has no parameter 'Om_m' (it has k, r0, Omega0, s0, "
     "alpha, beta, gamma, c0, H0, M)"),
    ("unknown edition in --free", {}, ["--free", "second:beta"],
     "hubble_fit: --free: expected first:NAMES;micro:NAMES, not 'second:beta'"),
    ("an edition named twice in --free", {}, ["--free", "micro:beta;micro:gamma"],
     "hubble_fit: --free: 'micro' named twice"),
    ("unknown shipped Gdot/G", {}, ["--gdot", "llr1999"],
     "hubble_fit: --gdot: expected VALUE,SIGMA (per year), llr2021 or llr2018, not 'llr1999'"),
    ("unknown --columns key", {"d.txt": HEADER + GOOD_ROWS}, ["--columns", "z=zcmb,sigma=dmb", "d.txt"],
     "hubble_fit: --columns: unknown name 'sigma' (expected z, zhel, mu, err)"),
    ("--columns name not in the header", {"d.txt": HEADER + GOOD_ROWS},
     ["--columns", "mu=MU_SH0ES", "d.txt"],
     "hubble_fit: d.txt:1: no column named 'MU_SH0ES' in the header; name the columns with"
     " --columns (the header has name, zcmb, zhel, dz, mb, dmb, x1)"),
    ("--columns without data", {}, ["--columns", "z=zHD"], "hubble_fit: --columns needs a supernova table (DATA or --sn)"),
    ("unknown option", {}, ["--fre", "beta"], "hubble_fit: unknown option '--fre' (see --help)"),
    ("option without value", {}, ["--plot"], "hubble_fit: --plot needs a value"),
    ("three files", {}, ["a", "b", "c"],
     "hubble_fit: one data file and one covariance at most, not also 'c'"),
] + [
    ("--bin " + value, {}, ["--bin", value],
     "hubble_fit: --bin: expected a whole number of bins from 1 to 10000, not '%s'" % value)
    for value in ("0", "-3", "x", "2.5", "1e3", " 5", "10001", "99999999999")
] + [
    ("--threads " + value, {}, ["--threads", value],
     'hubble_fit: --threads needs a whole number of threads from 1 to 1024, not "%s"' % value)
    for value in ("0", "-2", "x", "1.5", "1025", "99999")
] + [
    ("--bin without the supernovae", {}, ["--probes", "bao", "--bin", "5"],
     "hubble_fit: --bin given, but --probes does not run 'sn'"),
]


@pytest.mark.parametrize("case,files,arguments,message", CASES, ids=[c[0] for c in CASES])
def test_bad_input(case, files, arguments, message, tmp_path):
    for name, text in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    # Earlier outputs under the names of --json and --plot.
    (tmp_path / "fit.json").write_text("earlier json\n")
    (tmp_path / "fit.svg").write_text("earlier svg\n")
    before = sorted(os.listdir(tmp_path))
    extra = [] if "--plot" in arguments else ["--json", "fit.json", "--plot", "fit.svg"]
    result = subprocess.run([os.environ["DN_HUBBLE"], *extra, *arguments], cwd=tmp_path,
                            capture_output=True, text=True)
    assert result.returncode == 1, case
    assert result.stdout == ""
    assert result.stderr == message + "\n"
    assert sorted(os.listdir(tmp_path)) == before
    assert (tmp_path / "fit.json").read_text() == "earlier json\n"
    assert (tmp_path / "fit.svg").read_text() == "earlier svg\n"


def test_columns_read_a_csv_table(tmp_path):
    """A comma-separated table with other names, read through --columns,
    gives the same fit as the lcparam file it was made from."""
    source = os.path.join(os.environ["DN_PANTHEON"], "lcparam_DS17f.txt")
    lines = open(source).read().splitlines()[1:]
    with open(tmp_path / "table.csv", "w") as out:
        out.write("CID,zHEL,zHD,MU_SH0ES,MU_SH0ES_ERR_DIAG\n")
        for line in lines:
            f = line.split()
            out.write("%s,%s,%s,%s,%s\n" % (f[0], f[2], f[1], f[4], f[5]))
    covariance = os.path.join(os.environ["DN_PANTHEON"], "sys_DS17f.txt")

    def fit(*args):
        return subprocess.run([os.environ["DN_HUBBLE"], *args], cwd=tmp_path,
                              capture_output=True, text=True, check=True).stdout

    mapped = fit("--columns", "z=zHD,zhel=zHEL,mu=MU_SH0ES,err=MU_SH0ES_ERR_DIAG", "table.csv",
                 covariance)
    direct = fit(source, covariance)
    # The same rows; a column named as a distance modulus is fitted with an
    # offset, which the table and its notes call so rather than M.
    assert "Om = " in direct

    def rows(text):
        return [line for line in text.splitlines() if line.startswith(("flat LCDM ", "first", "micro"))]
    assert rows(mapped.replace("table.csv", source)) == rows(direct)
    assert "           offset     chi^2" in mapped and "           M     chi^2" not in mapped
    assert "'MU_SH0ES' holds distance moduli" in mapped
    assert "M is marginalised" in direct
