#include "tableview/TableCommands.h"

#include <algorithm>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace TVF {

namespace {

SaveFileDialog& Dialog() {
  static SaveFileDialog dialog = &::GetSaveFileNameW;
  return dialog;
}

HRESULT LastError() {
  const DWORD error = ::GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// A new file in the target's folder that replaces the target only when it is committed;
// otherwise it is removed when it goes.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());
  }

  HRESULT Open(const std::wstring& path) {
    full_.assign(MAX_PATH, L'\0');
    wchar_t* name = nullptr;
    DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full_.size()), full_.data(), &name);
    if (length >= full_.size()) {
      full_.assign(length + 1, L'\0');
      length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full_.size()), full_.data(), &name);
    }
    if (length == 0 || !name) return LastError();
    const std::wstring folder(full_.data(), static_cast<size_t>(name - full_.data()));
    wchar_t temporary[MAX_PATH + 16] = {};
    if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"csv", 0, temporary)) return LastError();
    temporary_ = temporary;
    handle_ = ::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle_ == INVALID_HANDLE_VALUE ? LastError() : S_OK;
  }

  HRESULT Write(const char* bytes, size_t size) {
    size_t written = 0;
    while (written < size) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - written, 1u << 20));
      DWORD done = 0;
      if (!::WriteFile(handle_, bytes + written, chunk, &done, nullptr) || done == 0) return LastError();
      written += done;
    }
    return S_OK;
  }

  // Closes the file and moves it over the target.
  HRESULT Commit() {
    if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) return LastError();
    if (!::MoveFileExW(temporary_.c_str(), full_.data(), MOVEFILE_REPLACE_EXISTING)) return LastError();
    temporary_.clear();
    return S_OK;
  }

 private:
  std::vector<wchar_t> full_;
  std::wstring temporary_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

bool NeedsUnicodeFile(const std::wstring& title, const LANGID* hostLanguage) {
  if (std::any_of(title.begin(), title.end(), [](wchar_t c) { return c > 0xFF; })) return true;
  if (!hostLanguage) return false;
  return std::find(std::begin(kUnicodeFileLanguages), std::end(kUnicodeFileLanguages), *hostLanguage) !=
         std::end(kUnicodeFileLanguages);
}

namespace {

constexpr size_t kCsvPieceCharacters = 1 << 16;
// The most bytes a UTF-16 unit takes in any ANSI code page (a surrogate pair: 4 for 2).
constexpr size_t kMostAnsiBytesPerCharacter = 4;

// The text of a stream as the CSV file's bytes, converted and written to the file a piece at a
// time, so that a long table is never held whole. The position it tells (tellp) is the count of
// characters put in.
class CsvFileBuffer : public std::wstreambuf {
 public:
  CsvFileBuffer(ReplacingFile& file, bool unicode)
      : file_(file), unicode_(unicode), asciiKept_(!unicode && AsciiKeptByCodePage()), piece_(kCsvPieceCharacters) {
    setp(piece_.data(), piece_.data() + piece_.size());
    if (unicode_) result_ = file_.Write("\xFF\xFE", 2);
  }

  // Whether a character had no form in the thread's ANSI code page (nothing more was written).
  bool LacksAnsiForm() const { return lacksAnsiForm_; }
  // S_OK, or the first write's failure.
  HRESULT Result() const { return result_; }

 protected:
  int_type overflow(int_type c) override {
    if (!WritePiece(false)) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return WritePiece(true) ? 0 : -1; }
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
    if (offset != 0 || direction != std::ios_base::cur || !(which & std::ios_base::out)) return pos_type(off_type(-1));
    return pos_type(static_cast<off_type>(put_ + static_cast<size_t>(pptr() - pbase())));
  }

 private:
  // Writes the characters put so far; a high surrogate at the end of a piece that is not the
  // last waits for its pair. False once anything failed.
  bool WritePiece(bool last) {
    if (FAILED(result_) || lacksAnsiForm_) return false;
    size_t count = static_cast<size_t>(pptr() - pbase());
    const bool held = !last && count > 0 && IS_HIGH_SURROGATE(piece_[count - 1]);
    if (held) --count;
    if (!WriteCharacters(piece_.data(), count)) return false;
    put_ += count;
    const wchar_t kept = piece_[count];
    setp(piece_.data(), piece_.data() + piece_.size());
    if (held) {
      piece_[0] = kept;
      pbump(1);
    }
    return true;
  }

  bool WriteCharacters(const wchar_t* text, size_t count) {
    if (count == 0) return true;
    if (unicode_) {
      bytes_.clear();
      for (size_t i = 0; i < count; ++i) {
        bytes_ += static_cast<char>(text[i] & 0xFF);
        bytes_ += static_cast<char>((text[i] >> 8) & 0xFF);
      }
      result_ = file_.Write(bytes_.data(), bytes_.size());
      return SUCCEEDED(result_);
    }
    // One conversion into room for the longest form a piece can take.
    constexpr size_t kRoom = kCsvPieceCharacters * kMostAnsiBytesPerCharacter;
    if (!ansi_) ansi_.reset(new char[kRoom]);
    // A piece of ASCII alone, nearly every piece of a table of numbers, is its own bytes in a
    // code page that keeps ASCII as it is.
    if (asciiKept_) {
      // One pass: each character's low byte, and whether any was above ASCII.
      wchar_t above = 0;
      char* bytes = ansi_.get();
      for (size_t i = 0; i < count; ++i) {
        above |= text[i];
        bytes[i] = static_cast<char>(text[i]);
      }
      if (above < 0x80) {
        result_ = file_.Write(bytes, count);
        return SUCCEEDED(result_);
      }
    }
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(count),
                                           ansi_.get(), static_cast<int>(kRoom), nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
      lacksAnsiForm_ = true;
      return false;
    }
    result_ = file_.Write(ansi_.get(), static_cast<size_t>(size));
    return SUCCEEDED(result_);
  }

  // Whether the thread's ANSI code page writes each ASCII character as its own byte, as
  // WideCharToMultiByte writes them.
  static bool AsciiKeptByCodePage() {
    wchar_t ascii[0x80];
    char bytes[sizeof ascii / sizeof ascii[0] * kMostAnsiBytesPerCharacter];
    for (int c = 0; c < 0x80; ++c) ascii[c] = static_cast<wchar_t>(c);
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, ascii, 0x80, bytes,
                                           static_cast<int>(sizeof bytes), nullptr, &usedDefault);
    if (size != 0x80 || usedDefault) return false;
    for (int c = 0; c < 0x80; ++c)
      if (bytes[c] != static_cast<char>(c)) return false;
    return true;
  }

  ReplacingFile& file_;
  bool unicode_;
  bool asciiKept_;
  std::vector<wchar_t> piece_;
  std::string bytes_;             // a UTF-16 piece's bytes
  std::unique_ptr<char[]> ansi_;  // an ANSI piece's bytes
  size_t put_ = 0;
  bool lacksAnsiForm_ = false;
  HRESULT result_ = S_OK;
};

}  // namespace

HRESULT WriteCsvFile(const std::wstring& path, bool unicode, const std::function<bool(std::wostream&)>& write) {
  for (;;) {
    ReplacingFile file;
    const HRESULT opened = file.Open(path);
    if (FAILED(opened)) return opened;
    CsvFileBuffer buffer(file, unicode);
    std::wostream out(&buffer);
    const bool complete = write(out);
    out.flush();
    if (!complete) return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    if (buffer.LacksAnsiForm() && !unicode) {
      unicode = true;  // the whole file in UTF-16, from its start
      continue;
    }
    if (FAILED(buffer.Result())) return buffer.Result();
    return file.Commit();
  }
}

SaveFileDialog SetSaveFileDialog(SaveFileDialog dialog) {
  SaveFileDialog previous = Dialog();
  Dialog() = dialog ? dialog : &::GetSaveFileNameW;
  return previous;
}

SaveFileDialog CurrentSaveFileDialog() { return Dialog(); }

}  // namespace TVF
