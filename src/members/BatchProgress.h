#pragma once

#include <functional>

// How a long batch rule reports its progress to the screen that runs it. Any part may be empty.
struct BatchProgress {
    std::function<void(int total)> begin; // before the first row
    std::function<void(int row)> step;    // after each row, 1-based
    std::function<void()> end;            // after the last row, before the closing message
};
