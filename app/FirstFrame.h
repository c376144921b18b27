#pragma once

#include <functional>

class QWidget;

// Runs `work` once the shown window's first frame has reached the screen, after everything that
// frame asked for: what start-up can do without waits until the user sees the window.
void AfterFirstFrame(QWidget& window, std::function<void()> work);
