#pragma once
// The ZEF host framework SDK: every interface, id and record that modules and host share.
#include "platform/zef/include/ZefIds.h"
#include "platform/zef/include/ZefSlots.h"
#include "platform/zef/include/ZefFramework.h"
#include "platform/zef/include/ZefAutomation.h"
#include "platform/zef/include/ZefDocView.h"
#include "platform/zef/include/ZefCalc.h"
#include "platform/zef/include/ZefHostData.h"
#include "platform/zef/include/ZefDragScale.h"
#include "platform/zef/include/ZefRecordMap.h"
#include "platform/zef/include/ZefTraceData.h"
