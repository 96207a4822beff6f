#!/usr/bin/env python3
"""The spectral radius of the undamped generalized-alpha amplification matrix
A = L^-1 R in x = (u, dt v, dt^2 a) at omega dt = W, by powers of A (run once
for tests/unit/control/dynamic/stable_step_test.cpp): BETA = 0.2, GAMMA =
0.6, ALPHA_M = 0.1, ALPHA_F = 0.05 leaves the unit circle between 2.98 and
2.99."""
def A(b,g,am,af,W):
    w2=W*W
    L=[[1,0,-b],[0,1,-g],[w2*(1-af),0,1-am]]
    R=[[1,1,.5-b],[0,1,1-g],[-w2*af,0,-am]]
    # solve L X = R by Gaussian elimination
    import copy
    M=[L[i][:]+R[i][:] for i in range(3)]
    for c in range(3):
        p=max(range(c,3),key=lambda r:abs(M[r][c])); M[c],M[p]=M[p],M[c]
        for r in range(3):
            if r!=c:
                f=M[r][c]/M[c][c]
                M[r]=[x-f*y for x,y in zip(M[r],M[c])]
    return [[M[i][3+j]/M[i][i] for j in range(3)] for i in range(3)]
def rho(b,g,am,af,W,k=4000):
    a=A(b,g,am,af,W); x=[1.0,0.3,-0.2]; import math; s=0
    for i in range(k):
        y=[sum(a[r][c]*x[c] for c in range(3)) for r in range(3)]
        n=math.sqrt(sum(v*v for v in y)); s+=math.log(n); x=[v/n for v in y]
    return math.exp(s/k)
for W in [2.97,2.98,2.99,3.0]: print(W, rho(.2,.6,.1,.05,W))
