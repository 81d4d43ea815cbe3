"""The vectorised functions release the GIL over their loop: another
Python thread keeps running while one thread is inside a long call."""
import threading
import time

import numpy as np

from dn_model import first_edition


def test_other_threads_run_during_a_long_call():
    z = np.linspace(0.01, 2.0, 4000)  # about half a second of distance moduli
    window = {}
    ticks = []

    def worker():
        window["start"] = time.perf_counter()
        window["result"] = first_edition.distance_modulus(z)
        window["end"] = time.perf_counter()

    thread = threading.Thread(target=worker)
    thread.start()
    while thread.is_alive():
        ticks.append(time.perf_counter())
    thread.join()
    # Ticks strictly inside the middle half of the call: none could happen
    # if the call held the GIL from its start to its end.
    start, end = window["start"], window["end"]
    quarter = (end - start) / 4
    inside = [t for t in ticks if start + quarter < t < end - quarter]
    assert len(inside) > 100, (len(inside), end - start)
    assert np.array_equal(window["result"], first_edition.distance_modulus(z), equal_nan=True)
