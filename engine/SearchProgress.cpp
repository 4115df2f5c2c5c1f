/*
 * Hands over a folder and count once ready is set, clearing ready before wanted lets the search
 * write again.
 */
#include "engine/SearchProgress.h"

bool SearchProgress::Take(std::wstring& folder, unsigned& walked) {
    const DWORD now = GetTickCount();
    if (!ready_.load(std::memory_order_acquire) || now - taken_ < kIntervalMs) return false;
    folder = folder_;
    walked = walked_;
    taken_ = now;
    ready_.store(false, std::memory_order_relaxed);
    wanted_.store(true, std::memory_order_release);
    return true;
}
