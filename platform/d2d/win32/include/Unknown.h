// Counted interfaces, on Windows: the system's IUnknown, and the program's holder.
//
// Implements: nothing of its own; brings in unknwn.h and DelphiInterface<T>.
#pragma once

#include <unknwn.h>

#include "DelphiInterface.h"
