#pragma once
// One cell's content as the grid hands it to its editors: a text, or an unsigned 32-bit
// number together with its text. Made by GridControl::GetCellData; the caller owns it.
#include <cstdint>

#include "foundation/String.h"

namespace TVF_Grid {

class CellData {
 public:
  virtual ~CellData() = default;
  // Two hooks the maker's value kinds keep in front of GetText; none of ours uses them.
  virtual void Reserved1() = 0;
  virtual void Reserved2() = 0;
  virtual void GetText(MVN::String& text) const = 0;
};

class CellStringData : public CellData {
 public:
  virtual void SetValue(const MVN::String& text) = 0;
};

class CellUint32Data : public CellData {
 public:
  virtual void SetValue(uint32_t value) = 0;
  virtual uint32_t GetValue() const = 0;
};

class TVF_CellStringData final : public CellStringData {
 public:
  void Reserved1() override {}
  void Reserved2() override {}
  void GetText(MVN::String& text) const override { text = text_; }
  void SetValue(const MVN::String& text) override { text_ = text; }  // the text is shared

 private:
  MVN::String text_;
};

// The text is the value written as a signed 32-bit decimal number, the form ParseInt reads.
class TVF_CellUint32Data final : public CellUint32Data {
 public:
  void Reserved1() override {}
  void Reserved2() override {}
  void GetText(MVN::String& text) const override { text = text_; }
  void SetValue(uint32_t value) override;
  uint32_t GetValue() const override { return value_; }

 private:
  uint32_t value_ = 0;
  MVN::String text_;
};

// What ParseInt answers for a text that does not start with a decimal number.
constexpr int32_t kNoNumber = static_cast<int32_t>(0x80000001);

// The signed 32-bit decimal number at the start of the text's 8-bit form (the thread's ANSI
// code page; leading blanks and a sign allowed, classic locale); kNoNumber when there is none.
// Values beyond the 32-bit range are clamped to it.
int32_t ParseInt(const MVN::String& text);

}  // namespace TVF_Grid
