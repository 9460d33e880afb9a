// SPDX-License-Identifier: MIT
#include "engine/concurrency/work_cancellation.h"

#include <utility>

namespace {
// Combines a stop token per thread with one process-wide stop source: a scope swaps its token in
// and restores the previous one when destroyed, so scopes nest, and running work polls both.
thread_local std::stop_token t_token;

std::stop_source &everything()
{
    static std::stop_source source;
    return source;
}
} // namespace

CancellationScope::CancellationScope(std::stop_token token)
    : m_previous(std::exchange(t_token, std::move(token)))
{
}

CancellationScope::~CancellationScope() { t_token = std::move(m_previous); }

bool workCancelled() { return t_token.stop_requested() || everything().stop_requested(); }

void throwIfCancelled()
{
    if (workCancelled())
        throw WorkCancelled();
}

void cancelAllWork() { everything().request_stop(); }
