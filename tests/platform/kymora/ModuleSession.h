#pragma once
// The host session of a test program that makes the host program's windows in its own
// process: GDI+ started and the built module loaded once for the whole program, as the host
// program starts them once, on the OLE thread that makes every window. A test program registers it with
// ::testing::AddGlobalTestEnvironment(new ModuleSession) and reaches it through Session().
#include <gtest/gtest.h>

#include <objbase.h>

#include <memory>

#include "platform/kymora/GdiplusSession.h"
#include "platform/kymora/HostSession.h"
#include "tests/hostbinding/ChildProcess.h"

class ModuleSession : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    gdiplus_ = std::make_unique<Kymora::GdiplusSession>();
    ASSERT_TRUE(gdiplus_->Started());
    session_ = std::make_unique<Kymora::HostSession>();
    ASSERT_TRUE(session_->LoadModule(ChildProcess::BuildPath(VASORA_DLL)));
  }
  void TearDown() override {
    session_->Shutdown();
    session_.reset();
    gdiplus_.reset();  // after the last module is gone
    OleUninitialize();
  }
  static Kymora::HostSession& Session() { return *session_; }

 private:
  static inline std::unique_ptr<Kymora::GdiplusSession> gdiplus_;
  static inline std::unique_ptr<Kymora::HostSession> session_;
};
