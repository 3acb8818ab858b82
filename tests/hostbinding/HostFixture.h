#pragma once
// The host's framework objects for tests that run the module's binding in this process:
// created and registered on the test thread the first time a test asks, and kept for the
// rest of the program (the binding's getters cache what they find for the whole run).
#include "platform/zef/ZefHost.h"

namespace HostFixture {

// Whether the host's objects were registered already.
bool Exists();
// The host, registered on first use.
ZefStandIn::ZefHost& Host();

}  // namespace HostFixture
