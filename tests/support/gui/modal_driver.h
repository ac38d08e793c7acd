#pragma once
// Drives a modal window that the code under test opens with exec(): the action runs
// on the next modal window to come up (one that is not already modal when this is
// called), from inside its event loop. An action that opens a further modal window
// arms the next driver before pressing the button that opens it.

#include <functional>

class QWidget;

// Fails the test when no new modal window comes up within the time.
void WhenModalShown(std::function<void(QWidget &modal)> action, int timeoutMs = 10000);
