// The linear evaluator as a plug-in. Its weights come from the file beside
// the library with the same stem and the extension ".weights" (Linear.dll
// reads Linear.weights). They are read once while the library is being
// loaded, before any call can reach Evaluate, and never change afterwards,
// so calls from several threads need no lock.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "ai/linear_evaluator.h"
#include "kravona/plugin.h"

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

bool ReadFile(const std::string& path, std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[4096];
    size_t n;
    // A weights file is a few hundred bytes; anything far larger is not one.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1u << 20))
        text.append(buffer, n);
    const bool ok = !std::ferror(f) && text.size() < (1u << 20);
    std::fclose(f);
    return ok;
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
    if (library.empty() || !ReadFile(WeightsPathOf(library), text))
        loaded.name += " (no weights)";
    else if (!ParseLinearWeights(text, weights, error))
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
