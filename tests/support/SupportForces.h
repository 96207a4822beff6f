#ifndef OLVEX_TESTS_SUPPORT_SUPPORTFORCES_H
#define OLVEX_TESTS_SUPPORT_SUPPORTFORCES_H

// The support forces a run wrote (an output block with SUPPORT_FORCE = 1 and
// the GiD writer): the summation of out.log and the rows of out.post.res.

#include "support/OlvexRun.h"

#include <map>
#include <vector>

namespace olvex_test {

struct SupportForces {
    double sum[3] = {0.0, 0.0, 0.0};        // "Summation of Support Forces" of out.log
    std::map<int, std::vector<double>> at;  // node -> the "Support Force" row of out.post.res
};

// Reads them from the run; a missing summation or result block fails the
// running test and leaves the part empty.
SupportForces support_Forces_Of(const RunResult& r);
// Every write of the run in order (one per load case or step): the n-th
// summation of out.log with the rows of the n-th "Support Force" block. A
// count of summations that differs from that of the blocks fails the
// running test.
std::vector<SupportForces> support_Force_Steps_Of(const RunResult& r);

}  // namespace olvex_test

#endif
