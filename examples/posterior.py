#!/usr/bin/python3
"""Posterior of the first edition's beta and gamma on the shipped probes
(by default every one: the 40 Pantheon bins with their systematic
covariance, DESI DR2 BAO, 30 cosmic-chronometer H(z) and the
lunar-laser-ranging Gdot/G), sampled with emcee; saves a corner-style
figure.

    /usr/bin/python3 examples/posterior.py [--probes sn,bao,cc,gdot] [--walkers W]
                                           [--steps S] [--output FILE]

The likelihood is exp(-chi^2 / 2) with chi^2 the sum of the probes' chi^2,
each probe's nuisance (M, 1/r_d, the scale of H) profiled out in closed form
(dn_model.probes.Likelihood), evaluated for all walkers of a step in one
batched call (emcee's vectorize=True); the priors are flat on
-3 < beta, gamma < 3.
The other parameters keep the stored record's values, so the exponents of G
and c follow as n_G = alpha + beta and n_c = gamma * alpha.
"""
import argparse
import sys
import time

import emcee
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from dn_model import first_edition, probes, sn  # noqa: E402

PRIOR = (-3.0, 3.0)


def log_posterior(thetas, model, likelihood):
    """log posterior of every walker at once (emcee's vectorize=True): one
    batched call of the joint chi^2, its rows (beta, gamma)."""
    thetas = np.asarray(thetas)
    inside = np.all((thetas > PRIOR[0]) & (thetas < PRIOR[1]), axis=1)
    result = np.full(len(thetas), -np.inf)
    result[inside] = -0.5 * likelihood.chi2(model, thetas[inside], names=["beta", "gamma"])
    return result


def summary(name, values):
    low, mid, high = np.percentile(values, [16, 50, 84])
    return f"{name} = {mid:.3f} +{high - mid:.3f} -{mid - low:.3f}"


def corner(samples, labels, best, text, path):
    """Histograms on the diagonal, the 2-d density below, text above."""
    figure, axes = plt.subplots(2, 2, figsize=(6.4, 6.4))
    for i in range(2):
        axes[i, i].hist(samples[:, i], bins=50, color="0.35", histtype="step")
        axes[i, i].axvline(best[i], color="tab:red", lw=1)
        axes[i, i].set_yticks([])
    axes[1, 0].hist2d(samples[:, 0], samples[:, 1], bins=60, cmap="Greys")
    axes[1, 0].plot(best[0], best[1], "+", color="tab:red", ms=12)
    axes[1, 0].set_xlabel(labels[0])
    axes[1, 0].set_ylabel(labels[1])
    axes[1, 1].set_xlabel(labels[1])
    axes[0, 0].set_xlim(axes[1, 0].get_xlim())
    axes[1, 1].set_xlim(axes[1, 0].get_ylim())
    axes[0, 1].axis("off")
    axes[0, 1].text(0.0, 1.0, text, va="top", family="monospace", fontsize=8)
    figure.tight_layout()
    figure.savefig(path, dpi=110)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--probes", default="sn,bao,cc,gdot",
                        help="the shipped probes to use, of sn, bao, cc, gdot (default: all)")
    parser.add_argument("--walkers", type=int, default=32,
                        help="emcee's walkers, each starting near the best fit (default: 32)")
    parser.add_argument("--steps", type=int, default=4000,
                        help="steps each walker takes (default: 4000)")
    parser.add_argument("--burn", type=int, default=None,
                        help="first steps of each walker dropped (default: a quarter of --steps)")
    parser.add_argument("--seed", type=int, default=20,
                        help="seed of the walkers' start and of the sampler (default: 20)")
    parser.add_argument("--output", default="posterior.png",
                        help="the figure's file, PNG (default: posterior.png)")
    args = parser.parse_args(argv)

    likelihood = probes.Likelihood([probes.shipped(key) for key in args.probes.split(",")])
    model = sn.first_edition()
    best = probes.fit(model, likelihood, ["beta", "gamma"])
    start = np.array([e.value for e in best.free])
    # The walkers start in a ball as wide as the fit's errors.
    width = np.array([e.error for e in best.free])

    rng = np.random.default_rng(args.seed)
    walkers = start + 0.1 * width * rng.standard_normal((args.walkers, 2))
    sampler = emcee.EnsembleSampler(args.walkers, 2, log_posterior, args=(model, likelihood),
                                    vectorize=True)
    sampler.random_state = np.random.RandomState(args.seed).get_state()
    started = time.perf_counter()
    sampler.run_mcmc(walkers, args.steps)
    sampling = time.perf_counter() - started
    burn = args.steps // 4 if args.burn is None else args.burn
    samples = sampler.get_chain(discard=burn, flat=True)

    alpha = first_edition.generate_krel_params().alpha
    n_G = alpha + samples[:, 0]
    n_c = samples[:, 1] * alpha
    lines = [
        f"probes {likelihood.keys}: {len(likelihood)} values",
        f"{args.walkers} walkers x {args.steps} steps, {burn} burn-in",
        f"acceptance {np.mean(sampler.acceptance_fraction):.2f}",
        summary("beta ", samples[:, 0]),
        summary("gamma", samples[:, 1]),
        summary("n_G  ", n_G),
        summary("n_c  ", n_c),
        f"best fit chi2 = {best.chi2:.3f} (n = {best.n}, k = {best.k})",
    ]
    print("\n".join(lines))
    print(f"sampling took {sampling:.2f} s wall")
    corner(samples, ["beta", "gamma"], start, "\n".join(lines), args.output)
    print(f"saved {args.output}")


if __name__ == "__main__":
    main(sys.argv[1:])
