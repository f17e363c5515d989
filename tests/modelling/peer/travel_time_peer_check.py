"""Compares the engine's travel times with scikit-fmm's second-order fast marching.

Model: v(x, z) = 1 + 0.3 sin(x/40) cos(z/30) on 301 x 301 nodes, h = 1, source at the centre.
Reference: skfmm.travel_time on a grid four times finer (h/4), started from the circle of
radius 2 cells around the source, plus the time 2 h s_source to cross that radius, taken at
the engine's nodes. Beyond 10 cells every node must lie within 2 % of the reference (1 % for
the cell scheme, which the modelling run and the prestack migration take), and the RMS of the
relative differences must stay below 0.5 %.

Usage: travel_time_peer_check.py ENGINE_PROGRAM [cells]
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
import skfmm

NODES, H, SOURCE = 301, 1.0, 150  # source node (151, 151) is index 150 from 0
FINER = 4


def main():
    cells = sys.argv[2:] == ["cells"]
    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "times.f32")
        subprocess.run([sys.argv[1], output] + sys.argv[2:], check=True)
        engine = np.fromfile(output, dtype="<f4").reshape(NODES, NODES)  # [x, z]

    fine = H / FINER
    x = np.arange((NODES - 1) * FINER + 1) * fine
    X, Z = np.meshgrid(x, x, indexing="ij")
    velocity = 1.0 + 0.3 * np.sin(X / 40.0) * np.cos(Z / 30.0)
    r = np.hypot(X - SOURCE * H, Z - SOURCE * H)
    phi = r - 2.0 * H
    reference = skfmm.travel_time(phi, velocity, dx=fine, order=2)
    reference = np.asarray(reference) + 2.0 * H / velocity[SOURCE * FINER, SOURCE * FINER]
    reference, r = reference[::FINER, ::FINER], r[::FINER, ::FINER]

    far = r >= 10.0 * H
    relative = np.abs(engine[far] - reference[far]) / reference[far]
    worst, rms = relative.max(), np.sqrt(np.mean(relative ** 2))
    limit = 0.01 if cells else 0.02
    print(f"nodes compared {far.sum()}, largest difference {worst:.4%}, rms {rms:.4%}")
    if not (worst < limit and rms < 0.005):
        print("engine differs from the fast-marching reference beyond the tolerance")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
