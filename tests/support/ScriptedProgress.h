// A progress display for tests: it records every step and, when told to, answers "stop" at
// the k-th step (1-based), as a user pressing Cancel would.
#pragma once

#include "Progress.h"

#include <utility>
#include <vector>

class CScriptedProgress : public CProgress {
public:
    explicit CScriptedProgress(int nCancelAtStep = 0) : m_nCancelAtStep(nCancelAtStep) {}

    bool Step(int done, int total) override {
        m_steps.emplace_back(done, total);
        return static_cast<int>(m_steps.size()) != m_nCancelAtStep;
    }

    int m_nCancelAtStep;
    std::vector<std::pair<int, int>> m_steps; // (done, total) as reported
};
