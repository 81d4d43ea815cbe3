"""The corner plot of dn_model.posterior: each parameter's histogram on the
diagonal, every pair's 68 % and 95 % credible contours below it, the best
fit marked and the summary written in the free corner above.

Only this small part of a corner plot is needed, so it is drawn here with
matplotlib directly.  The contours enclose the highest-density 68 % and
95 % of the samples: the 2-d histogram (lightly smoothed) is sorted, and
each level is the density at which the cumulative mass of the densest bins
reaches the fraction.
"""
import numpy as np

CREDIBLE_MASSES = (0.68, 0.95)
BINS = 40


def density_levels(counts, masses=CREDIBLE_MASSES):
    """The densities above which the densest bins of `counts` hold each
    fraction of `masses` of the total, in descending order of density (the
    order matplotlib's contour wants ascending, so reversed by the caller)."""
    flat = np.sort(counts.ravel())[::-1]
    cumulative = np.cumsum(flat)
    cumulative /= cumulative[-1]
    return [flat[min(np.searchsorted(cumulative, mass), flat.size - 1)] for mass in masses]


def smoothed_histogram2d(x, y, ranges, bins=BINS):
    """The 2-d histogram of (x, y) over `ranges`, smoothed by a Gaussian of
    one bin so that the contours do not follow the sampling noise."""
    from scipy.ndimage import gaussian_filter

    counts, x_edges, y_edges = np.histogram2d(x, y, bins=bins, range=ranges)
    counts = gaussian_filter(counts, 1.0)
    return counts, 0.5 * (x_edges[1:] + x_edges[:-1]), 0.5 * (y_edges[1:] + y_edges[:-1])


def plot_range(values):
    """The axis range of one parameter: its 0.1 to 99.9 percentiles, a
    little widened, never empty."""
    low, high = np.percentile(values, [0.1, 99.9])
    if not high > low:
        low, high = low - 0.5 * abs(low) - 1e-12, high + 0.5 * abs(high) + 1e-12
    pad = 0.05 * (high - low)
    return low - pad, high + pad


def draw_pair(axis, x, y, ranges, best):
    counts, xs, ys = smoothed_histogram2d(x, y, ranges)
    levels = sorted(set(density_levels(counts)))
    if len(levels) == len(CREDIBLE_MASSES) and levels[0] < counts.max():
        top = counts.max() * 1.0001
        axis.contourf(xs, ys, counts.T, levels=levels + [top], colors=["#9ecae1", "#3182bd"])
        axis.contour(xs, ys, counts.T, levels=levels, colors="#08519c", linewidths=0.8)
    else:
        axis.plot(x, y, ",", color="#3182bd")
    axis.plot(best[0], best[1], "+", color="tab:red", ms=10, mew=1.2)
    axis.set_xlim(ranges[0])
    axis.set_ylim(ranges[1])


def draw_histogram(axis, values, value_range, best):
    axis.hist(values, bins=BINS, range=value_range, color="0.3", histtype="step")
    low, mid, high = np.percentile(values, [16, 50, 84])
    for value, style in ((low, "--"), (mid, "-"), (high, "--")):
        axis.axvline(value, color="#3182bd", lw=1, ls=style)
    axis.axvline(best, color="tab:red", lw=1)
    axis.set_xlim(value_range)
    axis.set_yticks([])


def corner(samples, labels, best, text, path):
    """Draws the corner plot of `samples` (n x k, one column a label) into
    `path`, the best fit (k values) marked in red, `text` in the free upper
    right triangle.  The file is written through a temporary one beside it
    and replaces `path` only once whole."""
    import os
    import tempfile

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    samples = np.asarray(samples, dtype=float)
    k = samples.shape[1]
    # One parameter alone gets a second, empty column for the text.
    columns = max(k, 2)
    size = max(2.2 * k, 6.4)
    figure, axes = plt.subplots(k, columns, figsize=(size, size if k > 1 else 3.6),
                                squeeze=False)
    ranges = [plot_range(samples[:, i]) for i in range(k)]
    for row in range(k):
        for column in range(columns):
            axis = axes[row, column]
            if column > row:
                axis.axis("off")
                continue
            if row == column:
                draw_histogram(axis, samples[:, row], ranges[row], best[row])
            else:
                draw_pair(axis, samples[:, column], samples[:, row],
                          (ranges[column], ranges[row]), (best[column], best[row]))
                if column == 0:
                    axis.set_ylabel(labels[row])
                else:
                    axis.set_yticklabels([])
            if row == k - 1:
                axis.set_xlabel(labels[column])
            else:
                axis.set_xticklabels([])
            axis.tick_params(labelsize=7)
            for tick in axis.get_xticklabels():
                tick.set_rotation(45)
    figure.text(0.98, 0.98, text, ha="right", va="top", family="monospace",
                fontsize=7 if k > 2 else 6)
    figure.subplots_adjust(left=0.1, bottom=0.12 if k > 1 else 0.2, right=0.98, top=0.98,
                           wspace=0.06, hspace=0.06)
    directory = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=directory, prefix=".posterior-", suffix=".png")
    os.close(handle)
    try:
        figure.savefig(temporary, dpi=110, format="png")
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise
    finally:
        plt.close(figure)
