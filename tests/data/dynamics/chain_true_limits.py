#!/usr/bin/env python3
"""The true highest eigenfrequencies of the TRUSS1 chains of
tests/runs/dynamics/stable_step_run_test.cpp, by a dense eigen solve of the
same consistent matrices (run once; the numbers are stored in the test):
element matrices EA/L [1 -1; -1 1] and rho A L / 6 [2 1; 1 2] along x, node 1
removed, M = L L^T, the highest eigenvalue of L^-1 K L^-T.

    chain_true_limits.py     (needs numpy)
"""
import numpy as np


def omega_max(lengths, moduli, area, rho):
    n = len(lengths)
    K = np.zeros((n + 1, n + 1))
    M = np.zeros((n + 1, n + 1))
    for e, (L, E) in enumerate(zip(lengths, moduli)):
        i = [e, e + 1]
        K[np.ix_(i, i)] += E * area / L * np.array([[1.0, -1.0], [-1.0, 1.0]])
        M[np.ix_(i, i)] += rho * area * L / 6.0 * np.array([[2.0, 1.0], [1.0, 2.0]])
    K, M = K[1:, 1:], M[1:, 1:]
    Li = np.linalg.inv(np.linalg.cholesky(M))
    S = Li @ K @ Li.T
    w = np.linalg.eigvalsh(0.5 * (S + S.T))
    return np.sqrt(w[-1]), (w[-2] / w[-1] if len(w) > 1 else 0.0)


for name, lengths, moduli, area, rho in [
    ("uniform", [1.0] * 200, [2e4] * 200, 0.5, 3.0),
    ("one bar 100 times stiffer", [1.0] * 200, [2e4] * 99 + [2e6] + [2e4] * 100, 0.5, 3.0),
    ("one bar 1/100 as long", [1.0] * 99 + [0.01] + [1.0] * 100, [2e4] * 200, 0.5, 3.0),
    ("a single held bar", [1.0], [2e4], 0.5, 3.0),
    ("mm/N/s", [5000.0] * 200, [210000.0] * 200, 100.0, 7.85e-9),
]:
    omega, ratio = omega_max(lengths, moduli, area, rho)
    print("%-26s omega_max = %.17g  limit 2/omega_max = %.17g  lambda_2/lambda_1 = %.6f" % (name, omega, 2 / omega, ratio))
