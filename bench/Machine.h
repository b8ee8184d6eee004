// A short description of the machine and the moment a benchmark ran, printed above
// its table so figures from different machines are not compared by mistake.
//
// Implements: processor model and count, memory, kernel, load average, local date
// and time, read from /proc and uname.
// Leaves out: the graphics device; the programs choose it, and on our machines it is
// Mesa's llvmpipe (see bench/README.md).
#pragma once

#include <string>

// Lines such as "cpu: AMD EPYC, 2 logical processors", each ending in a newline.
std::string DescribeMachine();
