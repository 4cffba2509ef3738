// SPDX-License-Identifier: GPL-3.0-or-later
// The linear evaluator as a plug-in. Its weights come from the file beside
// the library with the same stem and the extension ".weights" (Linear.dll
// reads Linear.weights). They are read once while the library is being
// loaded, before any call can reach Evaluate, and never change afterwards,
// so calls from several threads need no lock.
#include <dlfcn.h>

#include <string>

#include "ai/linear_evaluator.h"
#include "kravona/plugin.h"
#include "platform/small_file.h"

namespace {

struct Loaded {
    LinearEvaluator evaluator{ClassicLinearWeights()};
    std::string name;
};

std::string WeightsPathOf(const std::string& library)
{
    const size_t slash = library.rfind('/');
    const size_t dot = library.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return library + ".weights";
    return library.substr(0, dot) + ".weights";
}

std::string StemOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

Loaded LoadWeights()
{
    Loaded loaded;
    Dl_info info{};
    std::string library;
    if (dladdr(reinterpret_cast<void*>(&LoadWeights), &info) && info.dli_fname)
        library = info.dli_fname;
    const std::string stem = StemOf(library);
    loaded.name = stem.empty() || stem == "Linear" ? "线性评估" : "线性评估 " + stem;
    std::string text, error;
    LinearWeights weights{};
    // A FIFO or a device beside the library is refused, not waited on: the
    // program that loads the plug-in must not hang before its window opens.
    const krv::SmallFileRead read = library.empty()
                                        ? krv::SmallFileRead::CannotOpen
                                        : krv::ReadSmallFile(WeightsPathOf(library), kLinearWeightsFileLimit, text, error);
    if (read == krv::SmallFileRead::CannotOpen)
        loaded.name += " (no weights)";
    else if (read != krv::SmallFileRead::Done || !ParseLinearWeights(text, weights, error))
        loaded.name += " (bad weights)";
    else
        loaded.evaluator = LinearEvaluator(weights);
    return loaded;
}

// Initialised while the library is being opened.
const Loaded loaded = LoadWeights();

}  // namespace

KRAVONA_EXPORT const char* GetName(void) { return loaded.name.c_str(); }

KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight)
{
    return loaded.evaluator.Score(
        ComputeLinearFeatures(cells, width, height, firstCleared, secondCleared, lowestHeight));
}

static_assert(std::is_same_v<decltype(&GetName), KravonaGetNameFn>);
static_assert(std::is_same_v<decltype(&Evaluate), KravonaEvaluateFn>);
