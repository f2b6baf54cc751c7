/*
 * Keeps one list of function pointers, created on first use, and calls them in turn.
 */
#include "engine/platform/FrameHooks.h"

#include <algorithm>
#include <vector>

namespace Engine::FrameHooks {

namespace {

std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}

}  // namespace

void Add(Hook hook) {
    std::vector<Hook>& hooks = Hooks();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void RunAll() {
    std::vector<Hook>& hooks = Hooks();
    // Indexing survives a hook's Add reallocating the vector; the count taken beforehand leaves
    // the newcomer for the next run.
    for (size_t i = 0, n = hooks.size(); i < n; ++i)
        hooks[i]();
}

}  // namespace Engine::FrameHooks
