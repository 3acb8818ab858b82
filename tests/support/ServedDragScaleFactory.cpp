/*
 * Creates one fake factory on the first call, registers it with the fixture host's framework and
 * returns the same object afterwards.
 */
#include "tests/support/FakeDragScale.h"
#include "tests/support/HostFixture.h"

namespace DragScaleTest {

FakeDragScaleFactory& ServedFakeDragScaleFactory() {
  static FakeDragScaleFactory* factory = [] {
    auto* made = new FakeDragScaleFactory;
    HostFixture::Host().framework().AddService(ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory, made);
    return made;
  }();
  return *factory;
}

}  // namespace DragScaleTest
