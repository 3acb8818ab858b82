#pragma once
// The contract every drag-scale control keeps (ZefDragScale.h), as checks that run against
// any control: the module's test fake and the host's real control alike.
#include "platform/zef/include/ZefDragScale.h"

namespace DragScaleTest {

// Runs every check with gtest expectations on a horizontal and a vertical control, both
// fresh and without observers. The controls keep their references.
void CheckDragScaleContract(ZEF::IDragScale* horizontal, ZEF::IDragScale* vertical);

}  // namespace DragScaleTest
