#!/usr/bin/python3
"""Posterior of a model's free parameters on the shipped probes, through the
API of dn_model.posterior (the command dn-posterior does the same with every
option: see docs/posterior.md).

    /usr/bin/python3 examples/posterior.py [--model NAME] [--probes LIST] [--free NAMES]
                                           [--walkers W] [--max-steps N] [--seed S]
                                           [--chain FILE.h5] [--output FILE.png]
"""
import argparse
import sys

from dn_model import posterior


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--model", default="first_edition", choices=posterior.MODELS,
                        help="the model sampled (default first_edition)")
    parser.add_argument("--probes", default=",".join(posterior.DEFAULT_PROBES),
                        help="the shipped probes, separated by commas (default: hubble_fit's "
                        "joint set, " + ",".join(posterior.DEFAULT_PROBES) + ")")
    parser.add_argument("--free", default=None,
                        help="the free parameters, separated by commas (default: the full "
                        "refit, the matter fraction free)")
    parser.add_argument("--walkers", type=int, default=32, help="the number of walkers (default 32)")
    parser.add_argument("--max-steps", type=int, default=20000,
                        help="the cap on the chain's length (default 20000)")
    parser.add_argument("--seed", type=int, default=20, help="the sampler's seed (default 20)")
    parser.add_argument("--chain", default=None,
                        help="an HDF5 file for the chain (default: kept in memory)")
    parser.add_argument("--output", default="posterior.png",
                        help="the corner plot (default posterior.png)")
    args = parser.parse_args(argv)

    free = None if args.free is None else args.free.split(",")
    setup = posterior.prepare(args.model, args.probes.split(","), free)
    result = posterior.run(setup, walkers=args.walkers, seed=args.seed,
                           max_steps=args.max_steps, chain=args.chain)
    print(posterior.summary(result))
    posterior.corner_figure(result, args.output)
    print(f"saved {args.output}")


if __name__ == "__main__":
    main(sys.argv[1:])
