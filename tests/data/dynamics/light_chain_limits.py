#!/usr/bin/env python3
"""The true highest eigenfrequencies of the TRUSS1 chains of
tests/runs/dynamics/step_bound_run_test.cpp (run once; the numbers are stored
in the test), in pure Python: the consistent matrices of the chain along x
(element matrices EA/L [1 -1; -1 1] and rho A L / 6 [2 1; 1 2], node 1
removed) are tridiagonal, and the number of eigenvalues omega^2 of K - w M
below w is the number of negative pivots of its LDL' factor (Sylvester), a
two-term recurrence; bisection on w down to rounding. A light element at the
tip of a heavy chain moves as a bar on a held end: omega^2 = 3 E / (rho L^2)
with its own E, rho and L, which the first case meets to 1e-9.

    light_chain_limits.py
"""


def tridiagonal(elements):  # elements: (E, rho, A, L)
    n = len(elements) + 1
    kd, ko, md, mo = [0.0] * n, [0.0] * (n - 1), [0.0] * n, [0.0] * (n - 1)
    for e, (E, rho, A, L) in enumerate(elements):
        k, m = E * A / L, rho * A * L / 6.0
        kd[e] += k
        kd[e + 1] += k
        ko[e] -= k
        md[e] += 2 * m
        md[e + 1] += 2 * m
        mo[e] += m
    return kd[1:], ko[1:], md[1:], mo[1:]


def count_below(kd, ko, md, mo, s):
    count, d = 0, kd[0] - s * md[0]
    count += d < 0
    for i in range(1, len(kd)):
        off = ko[i - 1] - s * mo[i - 1]
        d = kd[i] - s * md[i] - off * off / (d if d != 0 else 1e-300)
        count += d < 0
    return count


def omega_max(elements):
    kd, ko, md, mo = tridiagonal(elements)
    n, lo, hi = len(kd), 0.0, 1.0
    while count_below(kd, ko, md, mo, hi) < n:
        hi *= 2
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if count_below(kd, ko, md, mo, mid) < n:
            lo = mid
        else:
            hi = mid
    return hi ** 0.5


steel = (210000.0, 7.85e-9, 100.0, 1e4)
for name, chain in [
    ("light tip rho*1e-12 E*4.08e-12", [steel] * 100 + [(210000.0 * 4.08e-12, 7.85e-9 * 1e-12, 100.0, 1e4)]),
    ("light tip rho*1e-9 E*4.05e-9", [steel] * 100 + [(210000.0 * 4.05e-9, 7.85e-9 * 1e-9, 100.0, 1e4)]),
    ("light half tip rho*1e-10 E*1.02e-10", [steel] * 100 + [(210000.0 * 1.02e-10, 7.85e-9 * 1e-10, 100.0, 5e3)]),
    ("uniform 100", [steel] * 100),
    ("uniform 40", [steel] * 40),
]:
    w = omega_max(chain)
    print("%-38s omega_max = %.17g  limit 2/omega_max = %.17g" % (name, w, 2 / w))
