"""dn-posterior: the posterior of any model's free parameters on any probes,
sampled with emcee.

    dn-posterior [--model NAME] [--probes LIST] [--free NAMES] [--prior NAME=LOW,HIGH] ...
    /usr/bin/python3 -m dn_model.posterior ...          (the same)

The likelihood is exp(-chi^2 / 2), chi^2 the joint one of dn_model.probes
(each probe's nuisance profiled out) plus that of any Python probe named
with --python-probe; the priors are flat boxes, stated in the output.  The
walkers start in a small ball about the best fit, every walker of a step
goes to the likelihood in one batched call, and the chain is saved as it
runs in emcee's HDF5 backend, from which --resume continues it: a resumed
chain is the one an uninterrupted run with the same seed makes.

Every CHECK steps the integrated autocorrelation time tau of each free
parameter is estimated on the whole chain (emcee.autocorr.integrated_time);
the run stops once the chain is longer than 50 tau of every parameter, or
at the cap of --max-steps, and says which.  The summary gives each free and
derived parameter's median, 68 % interval, best fit, tau and effective
sample size after the burn-in (the first 2 tau_max steps) is dropped.

The API (examples/posterior.py):

    setup = prepare("micro_tuned", ["sn", "bao+cmb"], free=["beta", "gamma", "Om_m"])
    result = run(setup, walkers=32, seed=20, chain="chain.h5")
    print(summary(result)); corner_figure(result, "corner.png")
"""
import argparse
import dataclasses
import importlib
import importlib.util
import json
import math
import os
import signal
import sys
import threading
import time

import numpy as np

from . import __version__
from . import probes as _probes
from . import sn as _sn

PROGRAM = "dn-posterior"
# The models, as the functions of dn_model.sn that make them.
MODELS = ("flat_lcdm", "first_edition", "micro_tuned")
DEFAULT_MODEL = "first_edition"
# The probes used when none is named: hubble_fit's default joint set, by the
# keys of probes.shipped (bao+cmb: BAO with the CMB acoustic scale).  The
# package names its probe kinds nowhere else; 'union3' replaces 'sn' by
# --probes, and probes.Likelihood refuses the two together.
DEFAULT_PROBES = ("sn", "bao+cmb", "cc", "gdot")
# Every key probes.shipped reads, as --help lists them.
SHIPPED_PROBES = ("sn", "union3", "bao", "bao+cmb", "cc", "gdot")
# The free set of each edition when none is named: hubble_fit's full refit,
# beta and gamma (n_G = alpha + beta, n_c = gamma * alpha) with the edition's
# matter fraction; the other models free their default_free.
DEFAULT_FREE = {"first_edition": ("beta", "gamma", "k"), "micro_tuned": ("beta", "gamma", "Om_m")}
# Fields bounded by what they mean (fractions of the critical density): a
# default prior never leaves these ranges.
PHYSICAL_RANGES = {"Om": (0.0, 1.0), "Om_m": (0.0, 1.0), "Om_de": (0.0, 1.0)}
# A default prior: the best fit +- this many of its errors.
PRIOR_WIDTH = 30.0
# The derived exponents of both editions: name, the fields they come from,
# their formula (over those fields, in that order) and its text.
DERIVED = (
    ("n_G", ("alpha", "beta"), lambda alpha, beta: alpha + beta, "alpha + beta"),
    ("n_c", ("gamma", "alpha"), lambda gamma, alpha: gamma * alpha, "gamma * alpha"),
)
STOP_TAUS = 50  # the chain is long enough once longer than this many tau
BURN_TAUS = 2  # steps dropped before the summary, in tau_max
START_SCALE = 0.1  # the walkers' starting ball, in the fit's errors
# Supernovae, BAO, chronometers and Gdot/G read from files, as hubble_fit's
# options name them: the option, its arguments' names and the probe they make.
FILE_PROBES = {
    "sn": ("--sn", "FILE", lambda files: _probes.supernovae(_sn.load(*files))),
    "bao": ("--bao", "MEANS COV", lambda files: _probes.bao(*files)),
    "cc": ("--cc", "FILE", lambda files: _probes.chronometers(*files)),
    "gdot": ("--gdot", "VALUE,SIGMA", lambda values: _probes.gdot(*map(float, values))),
}


class PosteriorError(ValueError):
    """Bad input of a posterior run: one printable line."""


@dataclasses.dataclass(frozen=True)
class Setup:
    """What defines a posterior: the model (a name of MODELS), the probes
    ((key, files) pairs, files () for the shipped data), the Python probes
    ("MODULE:FUNCTION" or "/path/FILE.py:FUNCTION"), the free parameters and
    their flat priors ((low, high) a parameter).  Small and picklable, so
    that a pool's workers rebuild the likelihood from it once each."""

    model: str
    probes: tuple
    free: tuple
    priors: tuple
    python_probes: tuple = ()
    prior_origins: tuple = ()

    def to_json(self):
        return json.dumps(dataclasses.asdict(self), sort_keys=True)


# --- the likelihood, built once a process ----------------------------------

_BUILT = {}


def load_python_probe(argument, option="--python-probe"):
    """The function of a Python probe "MODULE:FUNCTION" or "FILE.py:FUNCTION":
    chi2(model, params) -> float, params a dict of every parameter's value
    (or, for --probe-factory, a function that makes a dn_model.probes.Probe)."""
    target, colon, name = argument.rpartition(":")
    if not colon or not target or not name:
        raise PosteriorError(f"{option} {argument}: expected MODULE:FUNCTION or FILE.py:FUNCTION")
    try:
        if target.endswith(".py"):
            module_spec = importlib.util.spec_from_file_location(
                "dn_posterior_probe_" + os.path.basename(target)[:-3], target)
            module = importlib.util.module_from_spec(module_spec)
            module_spec.loader.exec_module(module)
        else:
            module = importlib.import_module(target)
    except (ImportError, OSError) as error:
        raise PosteriorError(f"{option} {argument}: cannot load {target}: {error}") from None
    function = getattr(module, name, None)
    if not callable(function):
        raise PosteriorError(f"{option} {argument}: {target} has no function {name}")
    return function


def factory_probe(argument):
    """The probe that the function of `argument` makes (probes.from_function,
    probes.data_vector ...), called once in each process."""
    probe = load_python_probe(argument, "--probe-factory")()
    if not isinstance(probe, _probes.Probe):
        raise PosteriorError(f"--probe-factory {argument}: made {type(probe).__name__}, not a "
                             "dn_model.probes.Probe")
    return probe


# The probe key of a probe that a Python function of the user's makes.
FACTORY = "factory"


def make_probe(key, files):
    if key == FACTORY:
        return factory_probe(files[0])
    if not files:
        return _probes.shipped(key)
    if key not in FILE_PROBES:
        raise PosteriorError(f"probe {key}: no reader for files (readers: {', '.join(FILE_PROBES)})")
    return FILE_PROBES[key][2](files)


def built(setup):
    """(model, likelihood, Python probe functions) of `setup`, made once in
    each process."""
    key = (setup.model, setup.probes, setup.python_probes)
    if key not in _BUILT:
        model = getattr(_sn, setup.model)()
        likelihood = _probes.Likelihood([make_probe(k, files) for k, files in setup.probes])
        extra = [load_python_probe(argument) for argument in setup.python_probes]
        _BUILT[key] = (model, likelihood, extra)
    return _BUILT[key]


def chi2_rows(setup, rows):
    """The joint chi^2 of each row of free-parameter values: the probes' in
    one batched call, then each Python probe's added in order."""
    model, likelihood, extra = built(setup)
    chi2 = np.asarray(likelihood.chi2(model, rows, names=list(setup.free)), dtype=float)
    if extra:
        stored = model.stored_values
        for i, row in enumerate(rows):
            params = dict(stored, **dict(zip(setup.free, map(float, row))))
            for function in extra:
                chi2[i] += float(function(model, params))
    return chi2


class LogPosterior:
    """log posterior of every walker of a step at once (emcee's
    vectorize=True).  With a pool of W workers the rows inside the priors
    go out in W chunks; each row's value is the same in every case."""

    def __init__(self, setup, pool=None, workers=0):
        self.setup = setup
        self.pool = pool
        self.workers = workers
        self.low = np.array([low for low, _ in setup.priors])
        self.high = np.array([high for _, high in setup.priors])
        self.calls = 0

    def __call__(self, points):
        points = np.asarray(points, dtype=float)
        inside = np.all((points > self.low) & (points < self.high), axis=1)
        result = np.full(len(points), -np.inf)
        rows = points[inside]
        if len(rows):
            self.calls += len(rows)
            if self.pool is None or self.workers < 1 or len(rows) < 2:
                chi2 = chi2_rows(self.setup, rows)
            else:
                # One chunk a worker, this process waiting: computing a chunk
                # here too would keep the pool's own threads, which send the
                # chunks out, from the GIL.
                chunks = np.array_split(rows, min(self.workers, len(rows)))
                chi2 = np.concatenate(list(self.pool.map(chi2_rows, [self.setup] * len(chunks),
                                                         chunks)))
            result[inside] = np.where(np.isfinite(chi2), -0.5 * chi2, -np.inf)
        return result


# --- the set-up -------------------------------------------------------------


def probe_spec(item):
    """("sn", ()) from "sn"; (key, absolute paths) from (key, files)."""
    if isinstance(item, str):
        return (item, ())
    key, files = item
    files = tuple(files)
    if key == FACTORY:
        return (key, tuple(python_probe_argument(f) for f in files))
    if key != "gdot":
        files = tuple(os.path.abspath(os.fspath(f)) for f in files)
    return (key, tuple(str(f) for f in files))


def python_probe_argument(argument):
    """A file's path made absolute, so that every worker finds it."""
    target, colon, name = argument.rpartition(":")
    if colon and target.endswith(".py"):
        return os.path.abspath(target) + ":" + name
    return argument


def default_prior(name, estimate):
    """The best fit +- PRIOR_WIDTH errors, inside the field's physical range."""
    low = estimate.value - PRIOR_WIDTH * estimate.error
    high = estimate.value + PRIOR_WIDTH * estimate.error
    bounds = PHYSICAL_RANGES.get(name)
    if bounds:
        low, high = max(low, bounds[0]), min(high, bounds[1])
    return (low, high)


def default_prior_origin(name, estimate):
    text = f"the fit +- {PRIOR_WIDTH:g} errors"
    bounds = PHYSICAL_RANGES.get(name)
    low, high = default_prior(name, estimate)
    if bounds and (low, high) != (estimate.value - PRIOR_WIDTH * estimate.error,
                                  estimate.value + PRIOR_WIDTH * estimate.error):
        text += f", within {bounds[0]:g} and {bounds[1]:g}"
    return text


def best_fit(setup):
    model, likelihood, _ = built(setup)
    return _probes.fit(model, likelihood, list(setup.free))


def default_free(model):
    """The free set of `model` (a name of MODELS) when none is named."""
    return DEFAULT_FREE.get(model) or tuple(getattr(_sn, model)().default_free)


def prepare(model=DEFAULT_MODEL, probes=DEFAULT_PROBES, free=None, priors=None, python_probes=()):
    """The Setup of a posterior: `model` a name of MODELS, `probes` shipped
    keys or (key, files) pairs, `free` the parameters (None: the model's
    DEFAULT_FREE), `priors` {name: (low, high)} for any of them (the others:
    the best fit +- PRIOR_WIDTH errors, within PHYSICAL_RANGES)."""
    if model not in MODELS:
        raise PosteriorError(f"unknown model '{model}' (models: {', '.join(MODELS)})")
    made = getattr(_sn, model)()
    free = tuple(default_free(model) if free is None else free)
    if not free:
        raise PosteriorError("no free parameter")
    unknown = [name for name in free if name not in made.parameter_names]
    if unknown:
        raise PosteriorError(f"the model {made.name} has no parameter {', '.join(unknown)} "
                             f"(its parameters: {', '.join(made.parameter_names)})")
    if len(set(free)) != len(free):
        raise PosteriorError(f"a parameter is free twice: {', '.join(free)}")
    priors = dict(priors or {})
    stray = [name for name in priors if name not in free]
    if stray:
        raise PosteriorError(f"a prior on {', '.join(stray)}, which is not free")
    for name, (low, high) in priors.items():
        if not (math.isfinite(low) and math.isfinite(high) and low < high):
            raise PosteriorError(f"the prior on {name} must be LOW < HIGH, both finite")
    if not probes:
        raise PosteriorError("no probe")
    bare = Setup(model, tuple(probe_spec(p) for p in probes), free, (),
                 tuple(python_probe_argument(s) for s in python_probes))
    estimates = {e.name: e for e in best_fit(bare).free}
    boxes = tuple(priors[n] if n in priors else default_prior(n, estimates[n]) for n in free)
    origins = tuple("given" if n in priors else default_prior_origin(n, estimates[n]) for n in free)
    return dataclasses.replace(bare, priors=tuple(map(tuple, boxes)), prior_origins=origins)


# --- convergence ------------------------------------------------------------


def integrated_time(chain):
    """tau of each column of chain (steps, walkers, columns), in steps:
    emcee's estimate (the walkers' mean autocorrelation, Sokal's window at
    5 tau), taken on any length of chain."""
    from emcee.autocorr import integrated_time as emcee_integrated_time

    return emcee_integrated_time(np.asarray(chain), c=5, tol=0, quiet=True)


def stop_reason(steps, tau, max_steps):
    """'converged' once the chain is longer than STOP_TAUS tau of every
    parameter; 'cap' at max_steps; None while it goes on."""
    if steps > STOP_TAUS * float(np.max(tau)):
        return "converged"
    if steps >= max_steps:
        return "cap"
    return None


# --- the run ----------------------------------------------------------------


@dataclasses.dataclass
class Result:
    setup: Setup
    model_name: str
    values: int  # the probes' data values
    chain: np.ndarray  # (steps, walkers, free)
    log_prob: np.ndarray  # (steps, walkers)
    acceptance: np.ndarray  # each walker's
    tau: np.ndarray  # each free parameter's, on the whole chain
    stop: str  # 'converged' or 'cap'
    max_steps: int
    burn: int
    best: object  # the probes' FitResult
    chi2_parts: dict
    seconds: float
    evaluations: int
    resumed_from: int
    chain_path: object
    walkers: int
    seed: int

    @property
    def steps(self):
        return self.chain.shape[0]


def derived_columns(setup, values):
    """[(name, formula, column)] of the derived exponents of the model's
    record, from the free columns of `values` (n x free) and the stored
    values of the others; none for a model without alpha, beta and gamma."""
    model = getattr(_sn, setup.model)()
    stored = model.stored_values
    columns = []
    for name, fields, formula, text in DERIVED:
        if not all(f in stored for f in fields):
            continue
        if not any(f in setup.free for f in fields):
            continue
        args = [values[:, setup.free.index(f)] if f in setup.free else np.full(len(values), stored[f])
                for f in fields]
        fixed = [f for f in fields if f not in setup.free]
        if fixed:
            text += f", {' and '.join(fixed)} at the stored {' and '.join(f'{stored[f]:g}' for f in fixed)}"
        columns.append((name, text, formula(*args)))
    return columns


def holds_no_steps(path):
    """Whether `path` is a chain file of this command that holds no step
    yet (a run stopped before its first), which a new run may take over."""
    import h5py

    try:
        with h5py.File(path, "r") as f:
            return "dn_posterior" in f and int(f["dn_posterior"].attrs.get("iteration", 0)) == 0
    except OSError:
        return False


def open_backend(path, setup, walkers, seed, resume):
    """The HDF5 backend at `path` and the steps it holds: a new chain, or with
    `resume` the one of the same set-up that it holds."""
    import emcee
    import h5py

    backend = emcee.backends.HDFBackend(os.fspath(path), name="dn_posterior")
    held = backend.iteration if backend.initialized else 0
    if held and not resume:
        raise PosteriorError(f"{path} already holds a chain of {held} steps: --resume continues it, "
                             "or --chain names another file")
    if held:
        with h5py.File(path, "r") as f:
            attrs = f["dn_posterior"].attrs
            stored = (attrs.get("setup"), attrs.get("walkers"), attrs.get("seed"))
        if stored != (setup.to_json(), walkers, seed):
            raise PosteriorError(f"{path} holds the chain of another set-up (model, probes, free set, "
                                 "priors, walkers or seed): it resumes only with the same options")
        return backend, held
    if os.path.exists(path) and not holds_no_steps(path):
        raise PosteriorError(f"{path} exists and holds no chain: --chain names another file")
    backend.reset(walkers, len(setup.free))
    with h5py.File(path, "a") as f:
        f["dn_posterior"].attrs["setup"] = setup.to_json()
        f["dn_posterior"].attrs["walkers"] = walkers
        f["dn_posterior"].attrs["seed"] = seed
    return backend, 0


def starting_ball(setup, best, walkers, seed):
    """The walkers' first positions: the best fit plus START_SCALE of its
    errors times standard normals, kept inside the priors."""
    rng = np.random.default_rng(seed)
    centre = np.array([e.value for e in best.free])
    width = np.array([e.error for e in best.free])
    ball = centre + START_SCALE * width * rng.standard_normal((walkers, len(centre)))
    low = np.array([p[0] for p in setup.priors])
    high = np.array([p[1] for p in setup.priors])
    margin = 1e-9 * (high - low)
    return np.clip(ball, low + margin, high - margin)


class StepBoundaryInterrupt:
    """Ctrl-C (SIGINT) while sampling stops the run after the step being
    made has been saved, so that the chain file never holds part of a step
    (a step's coordinates without its random state); a second Ctrl-C
    interrupts at once.  Only in the main thread, where signals arrive."""

    def __init__(self):
        self.requested = False
        self.previous = None

    def __enter__(self):
        if threading.current_thread() is threading.main_thread():
            self.previous = signal.signal(signal.SIGINT, self.request)
        return self

    def request(self, signum, frame):
        if self.requested:
            raise KeyboardInterrupt
        self.requested = True

    def __exit__(self, *exception):
        if self.previous is not None:
            signal.signal(signal.SIGINT, self.previous)
        return False


def ignore_interrupts():
    """A pool worker's initialiser: Ctrl-C, sent to the whole process group,
    is the sampling process's to handle."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def run(setup, *, walkers=32, seed=20, max_steps=20000, check_every=100, chain=None, resume=False,
        pool=None, workers=0, progress=True):
    """Samples the posterior of `setup` until the chain is longer than 50
    tau or max_steps long; the chain goes to the HDF5 file `chain` as it
    runs (None: kept in memory), and with `resume` a chain there goes on.
    `pool` (anything with map, such as a concurrent.futures executor) of
    `workers` workers evaluates the walkers of a step in chunks."""
    import emcee
    from tqdm import tqdm

    ndim = len(setup.free)
    if walkers < 2 * ndim or walkers % 2:
        raise PosteriorError(f"--walkers {walkers}: emcee needs an even number of at least "
                             f"{2 * ndim} walkers for {ndim} free parameters")
    if max_steps < 1 or check_every < 1:
        raise PosteriorError("--max-steps and --check-every must be at least 1")
    model, likelihood, _ = built(setup)
    best = best_fit(setup)
    if chain is None:
        backend, held = emcee.backends.Backend(), 0
        backend.reset(walkers, ndim)
    else:
        backend, held = open_backend(chain, setup, walkers, seed, resume)
    log_posterior = LogPosterior(setup, pool, workers)
    sampler = emcee.EnsembleSampler(walkers, ndim, log_posterior, vectorize=True, backend=backend)
    if held:
        initial = sampler.get_last_sample()
    else:
        sampler.random_state = np.random.RandomState(seed).get_state()
        initial = starting_ball(setup, best, walkers, seed)

    started = time.perf_counter()
    stop = None
    tau = np.full(ndim, np.inf)
    steps = held
    if held and held % check_every == 0:
        tau = integrated_time(backend.get_chain())
        stop = stop_reason(held, tau, max_steps)
    elif held >= max_steps:
        stop = "cap"
    if stop is None:
        with tqdm(total=max_steps, initial=held, desc=PROGRAM, unit="step", file=sys.stderr,
                  disable=not progress, dynamic_ncols=True) as bar, StepBoundaryInterrupt() as ctrl_c:
            for _ in sampler.sample(initial, iterations=max_steps - held, progress=False):
                steps += 1
                bar.update(1)
                if ctrl_c.requested:
                    raise KeyboardInterrupt
                if steps % check_every == 0 or steps == max_steps:
                    tau = integrated_time(backend.get_chain())
                    bar.set_postfix_str(f"tau {np.max(tau):.1f}, 50 tau = "
                                        f"{STOP_TAUS * np.max(tau):.0f} steps")
                    stop = stop_reason(steps, tau, max_steps)
                    if stop:
                        break
    seconds = time.perf_counter() - started
    samples = backend.get_chain()
    tau = integrated_time(samples)
    burn = min(int(math.ceil(BURN_TAUS * np.max(tau))), samples.shape[0] // 2)
    return Result(setup=setup, model_name=model.name, values=len(likelihood), chain=samples,
                  log_prob=backend.get_log_prob(), acceptance=backend.accepted / backend.iteration,
                  tau=tau, stop=stop, max_steps=max_steps, burn=burn, best=best,
                  chi2_parts=likelihood.parts(model, {e.name: e.value for e in best.free}),
                  seconds=seconds, evaluations=log_posterior.calls, resumed_from=held,
                  chain_path=chain, walkers=walkers, seed=seed)


# --- the summary ------------------------------------------------------------


@dataclasses.dataclass
class Row:
    name: str
    median: float
    minus: float
    plus: float
    best: float
    tau: float
    ess: float
    derived: str = ""


def summary_rows(result):
    """One row a free parameter, then one a derived exponent, over the
    samples after the burn-in."""
    kept = result.chain[result.burn:]
    flat = kept.reshape(-1, kept.shape[2])
    best = np.array([[e.value for e in result.best.free]])
    rows = []

    def row(name, values, chain, best_value, derived=""):
        low, mid, high = np.percentile(values, [16, 50, 84])
        tau = float(integrated_time(chain[:, :, None])[0])
        return Row(name, mid, mid - low, high - mid, best_value, tau, values.size / tau, derived)

    for i, name in enumerate(result.setup.free):
        rows.append(row(name, flat[:, i], kept[:, :, i], best[0, i]))
    derived_best = {name: column[0] for name, _, column in derived_columns(result.setup, best)}
    for name, text, column in derived_columns(result.setup, flat):
        rows.append(row(name, column, column.reshape(kept.shape[:2]), derived_best[name], text))
    return rows


def probe_names(setup):
    return ", ".join(key if not files else f"{key} ({' '.join(files)})" for key, files in setup.probes)


def stop_text(result):
    fifty = STOP_TAUS * float(np.max(result.tau))
    if result.stop == "converged":
        return (f"stopped: converged, the chain ({result.steps} steps) is longer than "
                f"{STOP_TAUS} tau = {fifty:.0f} steps")
    return (f"stopped: at the cap of {result.max_steps} steps, shorter than {STOP_TAUS} tau = "
            f"{fifty:.0f} steps: not converged, a longer run (--resume --max-steps) is needed")


def summary(result):
    """The run's summary as text: set-up, priors, stop, acceptance, table."""
    setup = result.setup
    extra = f" and the Python probes {', '.join(setup.python_probes)}" if setup.python_probes else ""
    lines = [
        f"{PROGRAM}: {result.model_name} on {probe_names(setup)} ({result.values} values){extra}",
        f"free: {', '.join(setup.free)}; the other parameters at their stored values",
        "priors, flat: " + "; ".join(f"{n} in ({lo:.6g}, {hi:.6g}) ({origin})" for n, (lo, hi), origin
                                      in zip(setup.free, setup.priors, setup.prior_origins)),
        f"chain: {result.chain_path or 'in memory'}, {result.walkers} walkers, {result.steps} steps, "
        f"seed {result.seed}" + (f", resumed at step {result.resumed_from}" if result.resumed_from else ""),
        stop_text(result),
        f"burn-in: the first {result.burn} steps dropped ({BURN_TAUS} tau_max); "
        f"{(result.steps - result.burn) * result.walkers} samples kept",
        f"acceptance fraction: {np.mean(result.acceptance):.3f} (walkers {np.min(result.acceptance):.3f} "
        f"to {np.max(result.acceptance):.3f})",
        "",
        f"{'parameter':<10} {'median':>12} {'-68%':>10} {'+68%':>10} {'best fit':>12} "
        f"{'tau':>7} {'ESS':>8}",
    ]
    rows = summary_rows(result)
    for r in rows:
        lines.append(f"{r.name:<10} {r.median:>12.6g} {r.minus:>10.3g} {r.plus:>10.3g} "
                     f"{r.best:>12.6g} {r.tau:>7.1f} {r.ess:>8.0f}")
    for r in rows:
        if r.derived:
            lines.append(f"  derived: {r.name} = {r.derived}")
    parts = ", ".join(f"{key} {chi2:.3f}" for key, (chi2, _) in result.chi2_parts.items())
    lines += [
        "",
        f"best fit (probes.fit{', the Python probes left out' if setup.python_probes else ''}): "
        f"chi2 = {result.best.chi2:.3f} for N = {result.best.n}, "
        f"k = {result.best.k} ({parts})",
        f"sampling: {result.seconds:.2f} s wall, {result.evaluations} likelihood evaluations",
    ]
    return "\n".join(lines)


def corner_figure(result, path):
    """The corner plot of the free and derived parameters after the burn-in."""
    from .corner_plot import corner

    kept = result.chain[result.burn:]
    flat = kept.reshape(-1, kept.shape[2])
    best = np.array([[e.value for e in result.best.free]])
    columns = [flat[:, i] for i in range(flat.shape[1])]
    labels = list(result.setup.free)
    marks = list(best[0])
    for (name, _, column), (_, _, best_column) in zip(derived_columns(result.setup, flat),
                                                      derived_columns(result.setup, best)):
        columns.append(column)
        labels.append(name)
        marks.append(best_column[0])
    rows = summary_rows(result)
    text = "\n".join([
        result.model_name,
        f"on {', '.join(k for k, _ in result.setup.probes)}",
        f"{result.walkers} walkers x {result.steps} steps",
        f"({result.stop}), {result.burn} burn-in",
        "68 % and 95 % contours;",
        "blue lines: median, 68 %;",
        "red: the best fit",
        "",
    ] + [f"{r.name} = {r.median:.5g} +{r.plus:.2g} -{r.minus:.2g}" for r in rows])
    corner(np.column_stack(columns), labels, marks, text, path)


# --- the command ------------------------------------------------------------


def parse_prior(text):
    name, equals, bounds = text.partition("=")
    try:
        low, high = (float(v) for v in bounds.split(","))
    except ValueError:
        raise PosteriorError(f"--prior {text}: expected NAME=LOW,HIGH") from None
    if not equals or not name:
        raise PosteriorError(f"--prior {text}: expected NAME=LOW,HIGH")
    return name, (low, high)


def parse_pool(words):
    """(kind, workers) from --pool serial | processes N | mpi."""
    if words == ["serial"]:
        return ("serial", 0)
    if len(words) == 2 and words[0] == "processes" and words[1].isdigit() and int(words[1]) >= 1:
        return ("processes", int(words[1]))
    if words == ["mpi"]:
        return ("mpi", None)
    raise PosteriorError(f"--pool {' '.join(words)}: expected serial, processes N or mpi")


def open_pool(kind, workers):
    """(executor, workers) of the pool named; (None, 0) for serial."""
    if kind == "serial":
        return None, 0
    if kind == "processes":
        from concurrent.futures import ProcessPoolExecutor

        return ProcessPoolExecutor(workers, initializer=ignore_interrupts), workers
    try:
        from mpi4py import MPI
        from mpi4py.futures import MPIPoolExecutor
    except ImportError:
        raise PosteriorError("--pool mpi needs mpi4py (Debian: python3-mpi4py)") from None
    # Under `python3 -m mpi4py.futures` rank 0 alone runs the command, the
    # other ranks serving as its pool; run otherwise, every rank would
    # sample on its own.
    from mpi4py.futures import _lib as futures_lib

    workers = MPI.COMM_WORLD.Get_size() - 1
    if getattr(futures_lib, "SharedPool", None) is None or workers < 1:
        raise PosteriorError("--pool mpi: run it as mpiexec -n N /usr/bin/python3 -m mpi4py.futures "
                             "-m dn_model.posterior --pool mpi ..., N - 1 ranks its workers")
    return MPIPoolExecutor(), workers


class ArgumentParser(argparse.ArgumentParser):
    """A bad command line is one line on standard error and status 1."""

    def error(self, message):
        print(f"{PROGRAM}: {message} (--help lists the options)", file=sys.stderr)
        sys.exit(1)


def argument_parser():
    parser = ArgumentParser(
        prog=PROGRAM,
        description="Sample the posterior of a model's free parameters on the probes with "
        "emcee: chain saved in HDF5 as it runs (and resumable), convergence by the integrated "
        "autocorrelation time, a summary table and a corner plot.",
        epilog="The run stops once the chain is longer than 50 tau of every free parameter, or "
        "at --max-steps. On a cluster: mpiexec -n N /usr/bin/python3 -m mpi4py.futures -m "
        "dn_model.posterior --pool mpi ...")
    add = parser.add_argument
    add("--version", action="version", version=f"{PROGRAM} {__version__}")
    add("--model", default=DEFAULT_MODEL, choices=MODELS,
        help=f"the model whose parameters are sampled (default {DEFAULT_MODEL})")
    add("--probes", metavar="LIST",
        help=f"the probes, separated by commas, of {', '.join(SHIPPED_PROBES)}; a probe "
        "whose data are not given reads the shipped data; union3 (Union3's 22 nodes, total "
        "covariance) never goes with sn; bao+cmb is BAO with the CMB acoustic scale, one 1/r_d "
        "for both (default: the probes whose data are given, else hubble_fit's joint set "
        f"{','.join(DEFAULT_PROBES)})")
    add("--sn", metavar="FILE", help="a supernova table (the lcparam layout, as hubble_fit reads it)")
    add("--sn-cov", metavar="FILE", help="the supernova table's systematic covariance (N, then N x N)")
    add("--bao", nargs=2, metavar=("MEANS", "COV"), help="BAO measurements and their covariance")
    add("--cc", metavar="FILE", help="cosmic-chronometer H(z), 'z H sigma' a line")
    add("--gdot", metavar="VALUE,SIGMA", help="a measured Gdot/G and its error, per year")
    add("--python-probe", action="append", default=[], metavar="MODULE:FUNCTION",
        help="a probe of one's own: FUNCTION(model, params) -> chi2, params a dict of every "
        "parameter's value, from an importable MODULE or FILE.py; repeatable")
    add("--probe-factory", action="append", default=[], metavar="MODULE:FUNCTION",
        help="a probe of one's own that joins the likelihood and the best fit: FUNCTION() "
        "returns a dn_model.probes.Probe (probes.from_function, probes.data_vector), from an "
        "importable MODULE or FILE.py; repeatable")
    add("--free", metavar="NAMES",
        help="the free parameters, separated by commas (default: hubble_fit's full refit, "
        + "; ".join(f"{m} {','.join(default_free(m))}" for m in MODELS) + ")")
    add("--prior", action="append", default=[], metavar="NAME=LOW,HIGH",
        help="a flat prior on a free parameter; repeatable (default: the best fit +- "
        f"{PRIOR_WIDTH:g} of its errors, within 0 and 1 for matter and dark-energy fractions)")
    add("--walkers", type=int, default=32, metavar="W",
        help="the number of walkers, even (default 32)")
    add("--max-steps", type=int, default=20000, metavar="N",
        help="the cap on the chain's length in steps (default 20000)")
    add("--check-every", type=int, default=100, metavar="STEPS",
        help="estimate tau and test the 50 tau rule every STEPS steps (default 100)")
    add("--seed", type=int, default=20, metavar="S",
        help="the seed of the walkers' start and moves (default 20)")
    add("--chain", default="posterior.h5", metavar="FILE",
        help="the HDF5 file the chain is saved to as it runs (default posterior.h5)")
    add("--resume", action="store_true",
        help="continue the chain in --chain (same options, a larger --max-steps to go further; "
        "a new chain when the file holds none)")
    add("--plot", default="posterior.png", metavar="FILE",
        help="the corner plot, PNG (default posterior.png); 'none' draws none")
    add("--pool", nargs="+", default=["serial"], metavar="KIND",
        help="serial (the default), 'processes N' (N local worker processes) or mpi (mpiexec's "
        "other ranks, through mpi4py.futures); worth it only for slow Python probes")
    add("--quiet", action="store_true", help="no progress bar")
    return parser


def probes_of(args):
    """The probes the command line asks for: the named ones, each from its
    files when given; by default those whose files are given, else all."""
    given = {}
    if args.sn:
        given["sn"] = (args.sn,) + ((args.sn_cov,) if args.sn_cov else ())
    elif args.sn_cov:
        raise PosteriorError("--sn-cov needs --sn")
    if args.bao:
        given["bao"] = tuple(args.bao)
    if args.cc:
        given["cc"] = (args.cc,)
    if args.gdot:
        given["gdot"] = tuple(args.gdot.split(","))
        if len(given["gdot"]) != 2:
            raise PosteriorError(f"--gdot {args.gdot}: expected VALUE,SIGMA")
    if args.probes is None:
        keys = list(given) or list(DEFAULT_PROBES)
    else:
        keys = [k for k in args.probes.split(",") if k]
        unused = [k for k in given if k not in keys]
        if unused:
            raise PosteriorError(f"data given for {', '.join(unused)}, which --probes leaves out")
    return ([(k, given[k]) if k in given else k for k in keys] +
            [(FACTORY, (argument,)) for argument in args.probe_factory])


def check_outputs(args, probe_items):
    """An output never replaces an input or the other output."""
    inputs = {os.path.realpath(f) for item in probe_items if not isinstance(item, str)
              for f in item[1]}
    chain = os.path.realpath(args.chain)
    plot = None if args.plot == "none" else os.path.realpath(args.plot)
    if chain in inputs or plot in inputs:
        raise PosteriorError("an output file (--chain, --plot) is one of the inputs")
    if plot == chain:
        raise PosteriorError("--chain and --plot name the same file")
    for option, path in (("--chain", chain), ("--plot", plot)):
        if path is not None and not os.access(os.path.dirname(path), os.W_OK):
            raise PosteriorError(f"{option} {path}: its directory is missing or not writable")


def main(argv=None):
    args = argument_parser().parse_args(argv)
    try:
        kind, workers = parse_pool(args.pool)
        probe_items = probes_of(args)
        check_outputs(args, probe_items)
        free = None if args.free is None else [n for n in args.free.split(",") if n]
        setup = prepare(args.model, probe_items, free, dict(map(parse_prior, args.prior)),
                        args.python_probe)
        pool, workers = open_pool(kind, workers)
        try:
            result = run(setup, walkers=args.walkers, seed=args.seed, max_steps=args.max_steps,
                         check_every=args.check_every, chain=args.chain, resume=args.resume,
                         pool=pool, workers=workers, progress=not args.quiet)
        finally:
            if pool is not None:
                pool.shutdown()
        print(summary(result))
        print(f"pool: {kind}" + (f", {workers} workers" if pool is not None else ""))
        if args.plot != "none":
            corner_figure(result, args.plot)
            print(f"saved {args.chain} and {args.plot}")
        else:
            print(f"saved {args.chain}")
    except KeyboardInterrupt:
        print(f"{PROGRAM}: interrupted; {args.chain} holds every step so far and --resume "
              "continues it", file=sys.stderr)
        return 1
    except ImportError as error:
        if error.name:
            print(f"{PROGRAM}: needs the Python package {error.name} (Debian: python3-{error.name})",
                  file=sys.stderr)
        else:
            print(f"{PROGRAM}: {' '.join(str(error).split())}", file=sys.stderr)
        return 1
    except (ValueError, OSError) as error:
        print(f"{PROGRAM}: {' '.join(str(error).split())}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    # Run as the package's module, not as __main__, so that a pool's workers
    # unpickle its functions by their names.
    from dn_model.posterior import main as package_main

    sys.exit(package_main())
