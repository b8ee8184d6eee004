// The Qt application object for tests that open windows, on the test's own Xvfb.
//
// Implements: one application object per test process, made on first use (the tests'
// main comes from GoogleTest, so it cannot be made there), showing a window and
// waiting for the X server to map it, and handling events until a condition holds.
// Leaves out: command-line arguments; tests configure Qt through the environment,
// set before the first call.
#pragma once

#include <functional>

class QApplication;
class QWindow;

// Starts the process's Xvfb if needed and returns the application, made on the first call.
QApplication& TestApplication();

// Handles events until `done` returns true or about twenty seconds pass; returns `done()`.
bool ProcessEventsUntil(const std::function<bool()>& done);

// Shows `window` and handles events until it is exposed; false if that takes too long.
bool ShowAndWaitExposed(QWindow& window);
