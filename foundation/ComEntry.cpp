/*
 * Rethrows the exception being handled so that its type picks the HRESULT the caller gets back.
 */
#include "foundation/ComEntry.h"

#include "foundation/XMVN.h"

namespace MVN {

HRESULT CurrentExceptionCode() noexcept {
  try {
    throw;
  } catch (const XMVN& error) {
    return FAILED(error.Code()) ? error.Code() : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace MVN
