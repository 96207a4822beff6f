#!/usr/bin/env python3
"""Eigenfrequency and buckling runs of growing models through the whole
program: the cube of 8-node hexahedra of gen_hexa_brick.py (n x n x n, face
x = 0 clamped, 10 eigenfrequencies) at n = 8, 16, 24, 30 and the clamped square
Shell8 plate of gen_shell_plate.py (n x n, 10 eigenfrequencies and 5 or 10
buckling factors) at n = 40, 60, 80, 100, 120, and the Shell8 silos of
gen_shell_silo.py (6 or 30 buckling factors in a dense cluster, 12
eigenfrequencies in pairs).

    python3 benchmarks/eigen_scaling_benchmark.py --olvex build/olvex
        [--before path/to/older/olvex] [--ccx] [--threads 1,8]
        [--cases brick8,brick16,...] [--before-cases brick8,...]
        [--max-before-seconds 300] [--repeat 5] [--keep folder] [--each]

Every case runs in a scratch folder once per thread count
(OPENBLAS_NUM_THREADS and OMP_NUM_THREADS; the older binary with the first
count only). A row gives the equations, the ordering and
factorization times and the thread count of the factorization line of
out.log (processor seconds, the factorization including its ordering;
the ordering as CHOLMOD's analysis took, wall clock), the count of the
eigenvalues below the shift (its shifted factorizations, wall clock), the iterations, the
time per iteration ((eigen solve - factorization) / iterations, processor
seconds as the solver logs them),
the whole run's wall-clock time, its processor time (user + system) and its
peak memory (maximum resident set).
--ccx runs CalculiX (ccx) on the same mesh with one thread beside it. A run
of --before longer than --max-before-seconds is stopped and shown as such;
--before-cases limits the older binary to some cases (by default all).
--repeat N runs every case N times, the binaries (and CalculiX) taking
turns, and prints the medians of the times and peaks, then the medians of
the ratios of the runs made one after the other: after/before and
after/ccx (wall time, user + system time, peak memory). Then the
eigenvalues (frequency: omega^2) or buckling factors each program wrote.
--each prints every run's wall and user + system time on standard error.
--keep copies the folder of each binary's first run of every case there.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = {
    "brick8": ("gen_hexa_brick.py", ["8", "8", "8", "--freq", "10"]),
    "brick16": ("gen_hexa_brick.py", ["16", "16", "16", "--freq", "10"]),
    "brick24": ("gen_hexa_brick.py", ["24", "24", "24", "--freq", "10"]),
    "brick30": ("gen_hexa_brick.py", ["30", "30", "30", "--freq", "10"]),
    "plate40f": ("gen_shell_plate.py", ["40", "--freq", "10"]),
    "plate60f": ("gen_shell_plate.py", ["60", "--freq", "10"]),
    "plate100f": ("gen_shell_plate.py", ["100", "--freq", "10"]),
    "plate100b": ("gen_shell_plate.py", ["100", "--buckle", "10"]),
    "plate60b": ("gen_shell_plate.py", ["60", "--buckle", "10"]),
    "plate80f": ("gen_shell_plate.py", ["80", "--freq", "10"]),
    "plate120f": ("gen_shell_plate.py", ["120", "--freq", "10"]),
    "plate40b": ("gen_shell_plate.py", ["40", "--buckle", "5"]),
    "plate80b": ("gen_shell_plate.py", ["80", "--buckle", "5"]),
    "plate120b": ("gen_shell_plate.py", ["120", "--buckle", "5"]),
    # The silo of gen_shell_silo.py (R 3, H 6, t 0.008, 144 meridians, 64
    # rows), whose lowest buckling factors lie in a dense cluster, a finer
    # one and a shorter, thinner cylinder (R/t 500, H/R 1).
    "silo6b": ("gen_shell_silo.py", ["144", "64", "--buckle", "6"]),
    "silo30b": ("gen_shell_silo.py", ["144", "64", "--buckle", "30"]),
    "silo12f": ("gen_shell_silo.py", ["144", "64", "--freq", "12"]),
    "silofine6b": ("gen_shell_silo.py", ["192", "96", "--buckle", "6"]),
    "silofine30b": ("gen_shell_silo.py", ["192", "96", "--buckle", "30"]),
    "cylthin6b": ("gen_shell_silo.py", ["144", "48", "--buckle", "6", "--height", "3", "--thickness", "0.006"]),
    "cylthin30b": ("gen_shell_silo.py", ["144", "48", "--buckle", "30", "--height", "3", "--thickness", "0.006"]),
}

FACTOR = re.compile(r"factorization of (\d+) equations in ([0-9.]+) seconds \(ordering ([0-9.]+) seconds of them, "
                    r".*BLAS threads: (\d+)\)")
ITERATIONS = re.compile(r"Convergence (?:reached after (\d+) iterations|not reached in (\d+) iterations)")
SOLVER = re.compile(r"'Subspace Iteration' finished after ([0-9.]+) seconds")
DRY_RUN = re.compile(r"dry run done")
COUNT = re.compile(r"(\d+) shifted matrices factorized in ([0-9.]+) seconds")


def write_input(case, folder, ccx, before=False):
    script, args = CASES[case]
    if before and "--buckle" in args:
        # The older program's eigen solver gave the linear solver skyline matrices.
        args = args + ["--linear-solver", "CROUT_SKYLINE"]
    name = os.path.join(folder, "model.inp" if ccx else "model.dat")
    with open(name, "w") as out:
        subprocess.run([sys.executable, os.path.join(HERE, script)] + args + (["--ccx"] if ccx else []),
                       stdout=out, check=True)
    return name


def run(command, folder, env, limit):
    """Wall seconds, processor seconds (user + system), peak memory in MB and
    whether it finished in time."""
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finished = True
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if limit and time.monotonic() - start > limit:
            proc.kill()
            pid, status, usage = os.wait4(proc.pid, 0)
            finished = False
            break
        time.sleep(0.05)
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, finished


VALUE_ROW = re.compile(r"^\s*(\d+):?\s+(-?[0-9.]+(?:[eE][-+]?\d+)?)(?:\s|$)")


def table_values(path, headers):
    """The second column of the last table of a log that follows a line
    holding one of the headers (rows: a mode number, then the value); log
    lines may begin with a time stamp and "(file:line) "."""
    try:
        lines = [l.split(") ", 1)[-1] for l in open(path, errors="replace").read().splitlines()]
    except OSError:
        return []
    values = []
    for i, line in enumerate(lines):
        if any(h in line for h in headers):
            values = []
            for row in lines[i + 1:]:
                m = VALUE_ROW.match(row)
                if m:
                    values.append(float(m.group(2)))
                elif values:
                    break
    return values


def olvex_values(folder):
    """The eigenvalues or buckling factors olvex wrote in out.log."""
    return table_values(os.path.join(folder, "out.log"), ("Load Factor", "Nr.:     Eigenvalue:"))


def ccx_values(folder):
    """The eigenvalues (*FREQUENCY) or buckling factors (*BUCKLE) of CalculiX's model.dat."""
    return table_values(os.path.join(folder, "model.dat"),
                        ("E I G E N V A L U E   O U T P U T", "B U C K L I N G   F A C T O R   O U T P U T"))


def parse_log(folder):
    row = {"eq": "-", "order": "-", "factor": "-", "threads": "-", "its": "-", "per_it": "-", "count": "-"}
    try:
        text = open(os.path.join(folder, "out.log")).read()
    except OSError:
        return row
    solver = sum(float(s) for s in SOLVER.findall(text))
    its = sum(int(a or b) for a, b in ITERATIONS.findall(text))
    f = FACTOR.findall(text)
    if f:
        row.update(eq=f[-1][0], factor="%.2f" % sum(float(x[1]) for x in f), threads=f[-1][3],
                   order="%.2f" % sum(float(x[2]) for x in f))
    counts = COUNT.findall(text)
    if counts:
        row["count"] = "%.2f" % sum(float(c[1]) for c in counts)
    if its:
        row["its"] = str(its)
        spent = solver - (sum(float(x[1]) for x in f) if f else 0.0)
        row["per_it"] = "%.3f" % (spent / its)
    return row


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--olvex", required=True)
    p.add_argument("--before")
    p.add_argument("--ccx", action="store_true")
    p.add_argument("--each", action="store_true", help="print every run's times on standard error")
    p.add_argument("--threads", default="1,%d" % os.cpu_count())
    p.add_argument("--cases", default=",".join(CASES))
    p.add_argument("--before-cases")
    p.add_argument("--max-before-seconds", type=float, default=300.0)
    p.add_argument("--repeat", type=int, default=1)
    p.add_argument("--keep", help="copies the folder of each binary's first run of every case into this folder")
    p.add_argument("--before-skyline", action="store_true",
                   help="buckling inputs of the older binary name CROUT_SKYLINE as their linear solver")
    a = p.parse_args()
    binaries = [("after", os.path.abspath(a.olvex))]
    if a.before:
        binaries.insert(0, ("before", os.path.abspath(a.before)))
    header = "%-10s %-7s %4s %7s %7s %8s %7s %4s %5s %8s %9s %9s %8s" % (
        "case", "binary", "thr", "eq", "order", "factor", "count", "bthr", "its", "s/it", "wall s", "u+s s",
        "peak MB")
    print(header)
    print("-" * len(header))
    row_format = "%-10s %-7s %4s %7s %7s %8s %7s %4s %5s %8s %9s %9.2f %8.0f"
    labels = [label for label, _ in binaries] + (["ccx"] if a.ccx else [])
    for case in a.cases.split(","):
        runs = {}
        order = []
        values = {}
        for _ in range(a.repeat):
            # One run of each binary (and of CalculiX) in turn: the pairs see the same load of the machine.
            for label, binary in binaries + ([("ccx", "ccx")] if a.ccx else []):
                if label == "before" and a.before_cases and case not in a.before_cases.split(","):
                    continue
                # The older binary's skyline solver calls no BLAS: one thread count; CalculiX runs on one.
                counts = a.threads.split(",")
                for threads in counts[:1] if label == "before" else ["1"] if label == "ccx" else counts:
                    folder = tempfile.mkdtemp(prefix="ccx_eigen_" if label == "ccx" else "olvex_eigen_")
                    model = write_input(case, folder, label == "ccx", label == "before" and a.before_skyline)
                    env = dict(os.environ, OPENBLAS_NUM_THREADS=threads, OMP_NUM_THREADS=threads)
                    if label == "ccx":
                        env["CCX_NPROC_EQUATION_SOLVER"] = "1"
                        command = ["ccx", "model"]
                    else:
                        command = [binary, model]
                    limit = a.max_before_seconds if label == "before" else None
                    wall, cpu, peak, finished = run(command, folder, env, limit)
                    r = {} if label == "ccx" else parse_log(folder)
                    r.update(wall=wall, cpu=cpu, peak=peak, finished=finished)
                    if (label, threads) not in runs:
                        order.append((label, threads))
                        values[label] = ccx_values(folder) if label == "ccx" else olvex_values(folder)
                        if a.keep:
                            kept = os.path.join(a.keep, "%s-%s-%s" % (case, label, threads))
                            shutil.rmtree(kept, ignore_errors=True)
                            shutil.copytree(folder, kept)
                    runs.setdefault((label, threads), []).append(r)
                    if a.each:
                        print("%-10s %-7s %4s run %d: wall %.2f s, user+sys %.2f s" % (
                            case, label, threads, len(runs[(label, threads)]), wall, cpu), file=sys.stderr)
                    shutil.rmtree(folder, ignore_errors=True)
        for label, threads in order:
            rs = runs[(label, threads)]
            r = dict(rs[0])
            for key in ("order", "factor", "count", "per_it"):
                numbers = [float(x[key]) for x in rs if x.get(key, "-") != "-"]
                if numbers:
                    r[key] = ("%.3f" if key == "per_it" else "%.2f") % statistics.median(numbers)
            r["wall"] = statistics.median(x["wall"] for x in rs)
            r["cpu"] = statistics.median(x["cpu"] for x in rs)
            r["peak"] = statistics.median(x["peak"] for x in rs)
            finished = all(x["finished"] for x in rs)
            print(row_format % (case, label, threads, r.get("eq", "-"), r.get("order", "-"), r.get("factor", "-"),
                                r.get("count", "-"), r.get("threads", "-"), r.get("its", "-"), r.get("per_it", "-"),
                                ("%.2f" % r["wall"]) if finished else (">%.0f" % r["wall"]), r["cpu"], r["peak"]))
        # Medians of the ratios of the runs made one after the other.
        first = a.threads.split(",")[0]
        for num, den in (("after", "before"), ("after", "ccx")):
            n_key, d_key = (num, first), (den, "1" if den == "ccx" else first)
            if n_key in runs and d_key in runs:
                pairs = list(zip(runs[n_key], runs[d_key]))
                print("%-10s %s/%s, pairwise medians of %d: wall %.3f, user+sys %.3f, peak %.2f" % (
                    case, num, den, len(pairs), statistics.median(x["wall"] / y["wall"] for x, y in pairs),
                    statistics.median(x["cpu"] / y["cpu"] for x, y in pairs),
                    statistics.median(x["peak"] / y["peak"] for x, y in pairs)))
        for label in labels:
            if values.get(label):
                print("%-10s %-7s values: %s" % (case, label, " ".join("%.7g" % v for v in values[label])))
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
