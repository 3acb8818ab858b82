#pragma once
// The host's progress indicator for one operation (the host object class's progress service,
// op 7 with kind 1 and flags 1). The indicator shows until its last reference goes.
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

// Empty when the host has no progress service or it made no indicator.
MVN::COMPtr<ZEF::IProgressIndicator> CreateProgress(const MVN::String& title, const MVN::String& text);
