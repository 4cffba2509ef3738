// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "ai/linear_evaluator.h"
#include "lab/tune_checkpoint.h"

// Throws UsageError naming the first option out of its range, including
// those whose product or whose weights the run could not hold.
void CheckTuneConfig(const TuneConfig& c);

// Throws UsageError unless every weight is finite and within kTuneWeightLimit.
void CheckTuneWeights(const std::string& what, const LinearWeights& w);
