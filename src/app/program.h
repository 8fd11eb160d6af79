#pragma once

#include <functional>

class QApplication;

// The whole program, as main runs it. started is called once the application exists, before
// any window: for a host that watches the program (a benchmark), nothing the program needs.
int runVelkora(int &argc, char **argv, const std::function<void(QApplication &)> &started = {});
