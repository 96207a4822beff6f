#!/usr/bin/env python3
"""The direct solver's family as one table: cubes of gen_hexa_brick.py (n x n x
n, 8-node hexahedra or six 4-node tetrahedra per cell, face x = 0 clamped,
100 along z on the end face, SANDIA_LDL) and the silos of gen_shell_silo.py,
each run by olvex and by CalculiX (ccx) on the identical mesh, one core each
(OPENBLAS_NUM_THREADS = OMP_NUM_THREADS = 1), the two programs taking turns.
A row gives the medians of the processor time (user + system) and of the
peak memory (maximum resident set) of both and their ratios, olvex over
CalculiX.

    python3 benchmarks/direct_solver_family.py --olvex build/olvex
        [--cubes 15,32] [--kinds hexa,tetra] [--analyses statics,freq]
        [--silos 72x24,232x72] [--silo-analyses freq,buckle]
        [--repeat 3] [--no-ccx] [--keep folder]

--analyses: statics (linear statics), freq (the 10 lowest frequencies),
for the cubes; --silo-analyses: freq, buckle (10 each) for the silos
(none unless --silos is given). --no-ccx runs olvex alone (ratios left
out); --keep keeps the scratch folders under the given folder. Check `free
-g` first: the 10^6-equation models need far more memory than one run of
the 10^5 ones (cube 32: about 1.2 GB each program).

The first line names the OpenBLAS kernels the runs load (olvex's
factorizations run on them; CalculiX's SPOOLES does not). Where the
environment names older kernels than the processor's (OPENBLAS_CORETYPE,
with OPENBLAS_L2_SIZE), the table measures those; to measure the
processor's own, unset both for this command alone:
    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE python3 benchmarks/...
"""
import argparse
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def one_core_env():
    env = dict(os.environ)
    env["OPENBLAS_NUM_THREADS"] = "1"
    env["OMP_NUM_THREADS"] = "1"
    env["CCX_NPROC_STIFFNESS"] = "1"
    env["CCX_NPROC_EQUATION_SOLVER"] = "1"
    return env


def timed(cmd, cwd):
    """Runs cmd under /usr/bin/time -v: (exit code, cpu seconds, peak MB)."""
    proc = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, env=one_core_env(),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    text = proc.stderr
    user = float(re.search(r"User time \(seconds\): ([\d.]+)", text).group(1))
    system = float(re.search(r"System time \(seconds\): ([\d.]+)", text).group(1))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024.0
    code = re.search(r"Exit status: (\d+)", text)
    return (int(code.group(1)) if code else proc.returncode), user + system, peak


def blas_kernels():
    """The kernels OpenBLAS loads under this environment (the runs inherit
    it), or None where the BLAS is not OpenBLAS."""
    try:
        corename = ctypes.CDLL("libblas.so.3").openblas_get_corename
    except (OSError, AttributeError):
        return None
    corename.restype = ctypes.c_char_p
    return corename().decode()


def generate(script, args, path):
    with open(path, "w") as out:
        subprocess.run([sys.executable, os.path.join(HERE, script)] + args, stdout=out, check=True)


def cases(opts):
    """(label, generator script, its arguments) of every row."""
    rows = []
    for n in opts.cubes:
        for kind in opts.kinds:
            for analysis in opts.analyses:
                args = [str(n)] * 3 + (["--tetra"] if kind == "tetra" else [])
                args += {"statics": [], "freq": ["--freq", "10"]}[analysis]
                rows.append(("cube %d %s %s" % (n, kind, analysis), "gen_hexa_brick.py", args))
    for silo in opts.silos:
        m, r = silo.split("x")
        for analysis in opts.silo_analyses:
            flag = {"freq": "--freq", "buckle": "--buckle"}[analysis]
            rows.append(("silo %s %s" % (silo, analysis), "gen_shell_silo.py", [m, r, flag, "10"]))
    return rows


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--olvex", default="build/olvex")
    p.add_argument("--cubes", default="15,32")
    p.add_argument("--kinds", default="hexa,tetra")
    p.add_argument("--analyses", default="statics")
    p.add_argument("--silos", default="")
    p.add_argument("--silo-analyses", default="freq,buckle")
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--no-ccx", action="store_true")
    p.add_argument("--keep")
    opts = p.parse_args()
    opts.cubes = [int(x) for x in opts.cubes.split(",") if x]
    opts.kinds = [x for x in opts.kinds.split(",") if x]
    opts.analyses = [x for x in opts.analyses.split(",") if x]
    opts.silos = [x for x in opts.silos.split(",") if x]
    opts.silo_analyses = [x for x in opts.silo_analyses.split(",") if x]
    olvex = os.path.abspath(opts.olvex)
    ccx = shutil.which("ccx")
    use_ccx = not opts.no_ccx and ccx is not None

    root = opts.keep or tempfile.mkdtemp(prefix="direct_solver_family_")
    os.makedirs(root, exist_ok=True)
    kernels = blas_kernels()
    print("OpenBLAS kernels: %s (OPENBLAS_CORETYPE %s)" %
          (kernels or "none found", os.environ.get("OPENBLAS_CORETYPE", "unset")))
    header = "%-26s %9s %9s %7s %9s %9s %7s" % ("case", "olvex s", "ccx s", "cpu", "olvex MB", "ccx MB", "peak")
    print(header)
    print("-" * len(header))
    try:
        for label, script, args in cases(opts):
            folder = os.path.join(root, label.replace(" ", "_"))
            os.makedirs(folder, exist_ok=True)
            generate(script, args, os.path.join(folder, "olvex.dat"))
            if use_ccx:
                generate(script, args + ["--ccx"], os.path.join(folder, "ccx.inp"))
            ours, theirs = [], []
            for _ in range(opts.repeat):
                code, cpu, peak = timed([olvex, "olvex.dat"], folder)
                if code != 0:
                    print("%-26s olvex ended with %d (see %s)" % (label, code, folder))
                    break
                ours.append((cpu, peak))
                if use_ccx:
                    code, cpu, peak = timed([ccx, "-i", "ccx"], folder)
                    if code != 0:
                        print("%-26s ccx ended with %d" % (label, code))
                        break
                    theirs.append((cpu, peak))
            if not ours:
                continue
            o_cpu = statistics.median(c for c, _ in ours)
            o_peak = statistics.median(m for _, m in ours)
            if theirs:
                c_cpu = statistics.median(c for c, _ in theirs)
                c_peak = statistics.median(m for _, m in theirs)
                print("%-26s %9.2f %9.2f %7.3f %9.0f %9.0f %7.3f" %
                      (label, o_cpu, c_cpu, o_cpu / c_cpu, o_peak, c_peak, o_peak / c_peak))
            else:
                print("%-26s %9.2f %9s %7s %9.0f %9s %7s" % (label, o_cpu, "-", "-", o_peak, "-", "-"))
            sys.stdout.flush()
    finally:
        if not opts.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
