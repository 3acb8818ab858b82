#pragma once
// The reference count of the host-binding bases is the module's one count (foundation).
#include "foundation/ComRefCount.h"
