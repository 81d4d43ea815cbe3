"""dn_model.posterior (dn-posterior): a synthetic flat LCDM data set's Om
recovered serially, in a process pool and under mpiexec with the same chain;
a resumed chain equal to an uninterrupted one; the autocorrelation time
against emcee's and against a chain of known tau; the derived exponents; the
command's refusals."""
import json
import os
import re
import shutil
import subprocess
import sys

import numpy as np
import pytest

emcee = pytest.importorskip("emcee")
h5py = pytest.importorskip("h5py")
pytest.importorskip("tqdm")
pytest.importorskip("matplotlib")

from dn_model import first_edition, posterior, probes, sn  # noqa: E402

OM_TRUE = 0.3
RUN = dict(walkers=16, seed=7, max_steps=2000, check_every=100, progress=False)


@pytest.fixture(scope="module")
def synthetic(tmp_path_factory):
    """60 supernovae of flat LCDM at Om = 0.3, M = -19.3, with 0.1 mag of
    Gaussian scatter (seed 36), in the lcparam layout."""
    rng = np.random.default_rng(36)
    z = np.geomspace(0.02, 1.6, 60)
    err = np.full(z.size, 0.1)
    mb = sn.flat_lcdm_distance_modulus(z, OM_TRUE) - 19.3 + err * rng.standard_normal(z.size)
    path = tmp_path_factory.mktemp("synthetic") / "table.txt"
    with open(path, "w") as f:
        f.write("zcmb zhel mb dmb\n")
        for row in zip(z, z, mb, err):
            f.write(" ".join(repr(float(v)) for v in row) + "\n")
    return path


def lcdm_setup(table, python_probes=()):
    return posterior.prepare("flat_lcdm", [("sn", [table])], python_probes=python_probes)


def om_interval(chain, burn):
    return np.percentile(chain[burn:, :, 0], [16, 50, 84])


def saved_chain(path):
    backend = emcee.backends.HDFBackend(str(path), name="dn_posterior", read_only=True)
    return backend.get_chain(), backend.get_log_prob()


@pytest.fixture(scope="module")
def serial(synthetic, tmp_path_factory):
    path = tmp_path_factory.mktemp("serial") / "chain.h5"
    return posterior.run(lcdm_setup(synthetic), chain=path, **RUN), path


def test_synthetic_om_is_recovered_within_its_interval(serial):
    result, path = serial
    assert result.stop == "converged" and result.steps > 50 * np.max(result.tau)
    low, median, high = om_interval(result.chain, result.burn)
    assert low < OM_TRUE < high, (low, median, high)
    assert abs(median - result.best.free[0].value) < 0.2 * (high - low)
    chain, log_prob = saved_chain(path)
    assert np.array_equal(chain, result.chain) and np.array_equal(log_prob, result.log_prob)


def mpiexec_command():
    command = [shutil.which("mpiexec"), "-n", "3"]
    if os.geteuid() == 0:
        command += ["--allow-run-as-root", "--oversubscribe"]
    return command


POOLS = {
    "mpi": lambda: mpiexec_command() + [sys.executable, "-m", "mpi4py.futures", "-m",
                                        "dn_model.posterior", "--pool", "mpi"],
    "processes": lambda: [sys.executable, "-m", "dn_model.posterior", "--pool", "processes", "2"],
}


@pytest.mark.parametrize("kind", POOLS)
def test_a_pool_gives_the_serial_chain(kind, synthetic, tmp_path):
    """Under mpiexec -n 3 (two workers) and with two local workers the
    command makes the serial chain, bit for bit, and so its statistics."""
    if kind == "mpi":
        if shutil.which("mpiexec") is None:
            pytest.skip("no mpiexec (openmpi-bin)")
        pytest.importorskip("mpi4py")
    result = posterior.run(lcdm_setup(synthetic), **dict(RUN, max_steps=300))
    chain = tmp_path / f"{kind}.h5"
    options = ["--model", "flat_lcdm", "--sn", str(synthetic), "--walkers", "16", "--seed", "7",
               "--max-steps", "300", "--plot", "none", "--quiet", "--chain", str(chain)]
    done = subprocess.run(POOLS[kind]() + options, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert "pool: " + kind in done.stdout
    got, log_prob = saved_chain(chain)
    assert np.array_equal(got, result.chain) and np.array_equal(log_prob, result.log_prob)
    low, median, high = om_interval(got, result.burn)
    assert low < OM_TRUE < high
    median_line = next(line for line in done.stdout.splitlines() if line.startswith("Om "))
    assert float(median_line.split()[1]) == pytest.approx(median, rel=1e-5)


def test_a_resumed_chain_equals_an_uninterrupted_one(synthetic, tmp_path):
    setup = lcdm_setup(synthetic)
    options = dict(RUN, max_steps=900)
    whole = posterior.run(setup, chain=tmp_path / "whole.h5", **options)
    cut = posterior.run(setup, chain=tmp_path / "cut.h5", **dict(options, max_steps=300))
    assert (cut.stop, cut.steps) == ("cap", 300)
    resumed = posterior.run(setup, chain=tmp_path / "cut.h5", resume=True, **options)
    assert resumed.resumed_from == 300 and resumed.stop == whole.stop
    for got in (resumed, posterior.Result(**{**vars(resumed), "chain": saved_chain(tmp_path / "cut.h5")[0]})):
        assert np.array_equal(got.chain, whole.chain)
    assert np.array_equal(resumed.log_prob, whole.log_prob)
    assert np.array_equal(resumed.acceptance, whole.acceptance)
    assert posterior.summary_rows(resumed) == posterior.summary_rows(whole)


def test_tau_is_emcee_s_on_the_saved_chain_and_that_of_a_known_process(serial):
    result, path = serial
    chain, _ = saved_chain(path)
    assert np.array_equal(result.tau, emcee.autocorr.integrated_time(chain, tol=0, quiet=True))
    row = posterior.summary_rows(result)[0]
    kept = chain[result.burn:, :, :1]
    assert row.tau == emcee.autocorr.integrated_time(kept, tol=0, quiet=True)[0]
    assert row.ess == pytest.approx(kept.size / row.tau)
    # AR(1) walkers x_t = phi x_(t-1) + e_t: tau = (1 + phi) / (1 - phi).
    rng = np.random.default_rng(5)
    for phi in (0.5, 0.9):
        x = np.zeros((20000, 16, 1))
        noise = rng.standard_normal(x.shape)
        for t in range(1, len(x)):
            x[t] = phi * x[t - 1] + noise[t]
        assert posterior.integrated_time(x)[0] == pytest.approx((1 + phi) / (1 - phi), rel=0.1)


def test_the_editions_derive_n_G_and_n_c_from_the_samples():
    setup = posterior.prepare("micro_tuned", ["sn", "bao", "cc", "gdot"], ["beta", "gamma"])
    result = posterior.run(setup, **dict(RUN, walkers=12, max_steps=200))
    rows = {r.name: r for r in posterior.summary_rows(result)}
    assert list(rows) == ["beta", "gamma", "n_G", "n_c"]
    alpha = first_edition.generate_krel_params().alpha
    kept = result.chain[result.burn:].reshape(-1, 2)
    assert rows["n_G"].median == np.median(alpha + kept[:, 0])
    assert rows["n_c"].median == np.median(kept[:, 1] * alpha)
    best = {e.name: e.value for e in result.best.free}
    assert rows["n_G"].best == alpha + best["beta"]
    text = posterior.summary(result)
    assert "stopped: at the cap of 200 steps" in text and "not converged" in text
    assert "priors, flat: beta in (" in text and "derived: n_c = gamma * alpha, alpha at" in text
    assert posterior.derived_columns(posterior.prepare("flat_lcdm", ["sn"]), kept[:, :1]) == []
    # A matter fraction's default prior stays within 0 and 1.
    wide = posterior.prepare("micro_tuned", ["sn", "bao", "cc", "gdot"], ["beta", "gamma", "Om_m"])
    assert wide.priors[2] == (0.0, 1.0) and wide.prior_origins[2].endswith("within 0 and 1")


def test_a_python_probe_joins_the_likelihood(synthetic, tmp_path):
    """A probe of one's own (a file's function) pulls Om to its measurement,
    the same in a process pool as serially."""
    probe = tmp_path / "tight_om.py"
    probe.write_text("def chi2(model, params):\n    return ((params['Om'] - 0.25) / 0.002) ** 2\n")
    setup = lcdm_setup(synthetic, [f"{probe}:chi2"])
    options = dict(RUN, max_steps=300)
    alone = posterior.run(setup, **options)
    from concurrent.futures import ProcessPoolExecutor

    with ProcessPoolExecutor(2) as pool:
        pooled = posterior.run(setup, pool=pool, workers=2, **options)
    assert np.array_equal(alone.chain, pooled.chain)
    low, median, high = om_interval(alone.chain, alone.burn)
    assert abs(median - 0.25) < 0.003 and high - low < 0.006


def command(*args, cwd):
    return subprocess.run([sys.executable, "-m", "dn_model.posterior", "--quiet", *args],
                          capture_output=True, text=True, cwd=cwd, timeout=60)


def test_the_command_writes_its_summary_chain_and_plot(tmp_path):
    # A chain file of a run stopped before its first step is taken over.
    setup = posterior.prepare("first_edition", list(posterior.DEFAULT_PROBES))
    posterior.open_backend(tmp_path / "posterior.h5", setup, 8, 20, False)
    done = command("--max-steps", "100", "--walkers", "8", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("dn-posterior: first edition on sn, bao+cmb, cc, gdot (85 values)")
    assert "saved posterior.h5 and posterior.png" in done.stdout
    assert (tmp_path / "posterior.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert saved_chain(tmp_path / "posterior.h5")[0].shape == (100, 8, 3)
    assert [p.name for p in tmp_path.iterdir() if p.name.startswith(".")] == []


def test_the_defaults_are_hubble_fit_s_default_joint_run():
    # Its probes and, per edition, the free set of its full refit.
    document = json.loads(subprocess.run([os.environ["DN_HUBBLE_FIT"], "--json", "-"],
                                         capture_output=True, text=True, check=True).stdout)
    assert posterior.DEFAULT_PROBES == tuple(p["key"] for p in document["probes"])
    refits = {row["model"]: tuple(e["name"] for e in row["free"])
              for row in document["joint"] if row["kind"] in ("refitted", "reference")}
    assert {sn.__dict__[m]().name: posterior.default_free(m) for m in posterior.MODELS} == refits
    # --help's list of probes is the package's.
    with pytest.raises(ValueError, match=re.escape(f"(expected {', '.join(posterior.SHIPPED_PROBES)})")):
        probes.shipped("none")


@pytest.fixture(scope="module")
def taken(tmp_path_factory):
    """A chain of 20 steps of the command's defaults."""
    directory = tmp_path_factory.mktemp("taken")
    done = command("--max-steps", "20", "--walkers", "8", "--chain", "taken.h5", "--plot", "none",
                   cwd=directory)
    assert done.returncode == 0, done.stderr
    return directory / "taken.h5"


@pytest.mark.parametrize("args, message", [
    (["--model", "lcdm"], "argument --model: invalid choice"),
    (["--free", "beta,bta"], "has no parameter bta"),
    (["--free", "alpha,beta,gamma"], "cannot be told apart"),
    (["--prior", "gamma=1"], "--prior gamma=1: expected NAME=LOW,HIGH"),
    (["--prior", "Om=0,1"], "a prior on Om, which is not free"),
    (["--prior", "beta=1,0"], "the prior on beta must be LOW < HIGH"),
    (["--pool", "processes", "x"], "--pool processes x: expected serial, processes N or mpi"),
    (["--pool", "mpi"], "--pool mpi: run it as mpiexec -n N /usr/bin/python3 -m mpi4py.futures"),
    (["--walkers", "3"], "--walkers 3: emcee needs an even number"),
    (["--sn", "missing.txt"], "missing.txt"),
    (["--cc", "x.txt", "--probes", "sn"], "data given for cc, which --probes leaves out"),
    (["--probes", "sn,union3"], "sn and union3: Union3 and Pantheon share supernovae"),
    (["--python-probe", "nomodule_here:f"], "cannot load nomodule_here"),
    (["--chain", "taken.h5"], "taken.h5 already holds a chain of 20 steps: --resume continues it"),
    (["--chain", "taken.h5", "--resume", "--seed", "3"], "holds the chain of another set-up"),
    (["--chain", "notes.txt"], "notes.txt exists and holds no chain"),
    (["--chain", "same.h5", "--plot", "same.h5"], "--chain and --plot name the same file"),
    (["--plot", "no/such/dir/p.png"], "its directory is missing or not writable"),
])
def test_the_command_refuses_bad_input_in_one_line(args, message, taken, tmp_path):
    shutil.copy(taken, tmp_path / "taken.h5")
    (tmp_path / "notes.txt").write_text("not a chain\n")
    before = {p.name: p.read_bytes() for p in tmp_path.iterdir()}
    done = command("--max-steps", "20", "--walkers", "8", *args, cwd=tmp_path)
    assert done.returncode == 1 and done.stdout == ""
    assert done.stderr.startswith("dn-posterior: ") and done.stderr.count("\n") == 1, done.stderr
    assert message in done.stderr
    assert {p.name: p.read_bytes() for p in tmp_path.iterdir()} == before


def test_the_corner_contours_hold_68_and_95_percent_of_a_gaussian():
    from dn_model import corner_plot

    rng = np.random.default_rng(3)
    x, y = rng.standard_normal((2, 200000))
    y = 0.6 * x + 0.8 * y  # correlated, unit variances
    ranges = (corner_plot.plot_range(x), corner_plot.plot_range(y))
    counts, _, _ = corner_plot.smoothed_histogram2d(x, y, ranges)
    raw, x_edges, y_edges = np.histogram2d(x, y, bins=corner_plot.BINS, range=ranges)
    for mass, level in zip(corner_plot.CREDIBLE_MASSES, corner_plot.density_levels(counts)):
        inside = raw[counts >= level].sum() / x.size
        assert inside == pytest.approx(mass, abs=0.02), (mass, inside)
        # A 2-d Gaussian's highest-density region of mass m has the
        # Mahalanobis radius sqrt(-2 ln(1 - m)): it spans that many sigma.
        span = np.sqrt(-2 * np.log(1 - mass))
        x_centres = 0.5 * (x_edges[1:] + x_edges[:-1])
        widest = np.abs(x_centres[np.any(counts >= level, axis=1)]).max()
        assert widest == pytest.approx(span, abs=0.25), (mass, widest)


def test_an_interrupted_command_resumes_to_the_uninterrupted_chain(synthetic, tmp_path):
    """Ctrl-C in the middle of a run keeps the steps made; --resume goes on
    to the chain of a run never interrupted."""
    import signal

    options = ["--model", "flat_lcdm", "--sn", str(synthetic), "--walkers", "16", "--seed", "7",
               "--max-steps", "800", "--check-every", "1000", "--plot", "none"]
    whole = command(*options, "--chain", "whole.h5", cwd=tmp_path)
    assert whole.returncode == 0, whole.stderr
    process = subprocess.Popen(
        [sys.executable, "-m", "dn_model.posterior", *options, "--chain", "cut.h5"],
        cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seen = b""
    while max(map(int, re.findall(rb"(\d+)/800", seen)), default=0) < 100:
        block = os.read(process.stderr.fileno(), 4096)
        assert block, seen
        seen += block
    process.send_signal(signal.SIGINT)
    _, error = process.communicate(timeout=60)
    assert process.returncode == 1
    assert error.decode().splitlines()[-1].endswith(
        "interrupted; cut.h5 holds every step so far and --resume continues it")
    held = saved_chain(tmp_path / "cut.h5")[0].shape[0]
    assert 100 <= held < 800
    resumed = command(*options, "--chain", "cut.h5", "--resume", cwd=tmp_path)
    assert resumed.returncode == 0, resumed.stderr
    assert f"resumed at step {held}" in resumed.stdout
    for got, want in zip(saved_chain(tmp_path / "cut.h5"), saved_chain(tmp_path / "whole.h5")):
        assert np.array_equal(got, want)


def test_a_probe_factory_joins_the_likelihood_and_the_best_fit(synthetic, tmp_path):
    """A probe made by a function of one's own (probes.from_function) pulls
    Om to its value in the chain and in the best fit, and the command builds
    it in each worker of a pool to the serial chain."""
    factory = tmp_path / "om_probe.py"
    factory.write_text(
        "from dn_model import probes\n\n\n"
        "def tight_om():\n"
        "    return probes.from_function('om', lambda v: [(v['params']['Om'] - 0.25) / 0.002], 1,"
        " [0.0])\n"
        "\n\ndef not_a_probe():\n    return 1\n")
    setup = posterior.prepare("flat_lcdm", [("sn", [synthetic]), ("factory", [f"{factory}:tight_om"])])
    alone = posterior.run(setup, **dict(RUN, max_steps=300))
    low, median, high = om_interval(alone.chain, alone.burn)
    assert abs(median - 0.25) < 0.003 and abs(alone.best.free[0].value - 0.25) < 0.003
    options = ["--model", "flat_lcdm", "--sn", str(synthetic), "--probe-factory",
               f"{factory}:tight_om", "--walkers", "16", "--seed", "7", "--max-steps", "300",
               "--plot", "none", "--pool", "processes", "2"]
    done = command(*options, "--chain", "pooled.h5", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert np.array_equal(saved_chain(tmp_path / "pooled.h5")[0], alone.chain)
    refused = command(*options[:4], "--probe-factory", f"{factory}:not_a_probe", cwd=tmp_path)
    assert refused.returncode == 1
    assert refused.stderr.endswith("not_a_probe: made int, not a dn_model.probes.Probe\n")
