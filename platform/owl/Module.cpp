/*
 * Ties a loaded binary to its resource lookups, its registered window classes and its version
 * data. Each constructor can enter the object in a process-wide list, which FindModule searches by
 * instance and which the destructor takes it out of. Class names noted by ClassRegistered are
 * unregistered at destruction, before a library loaded here is freed. TModuleVersionInfo works
 * apart from that list: it reads the version resource once, at construction, and answers later
 * queries from its own copy.
 */
#include "platform/owl/Module.h"

#include <algorithm>
#include <cwchar>

namespace OWL {

namespace {

// The modules added to the list, in order of construction. Never destroyed, so that modules
// that are statics of their own can leave the list at any time of process exit.
std::vector<TModule*>& ModuleList() {
  static auto* list = new std::vector<TModule*>;
  return *list;
}

}  // namespace

TModule::TModule(const wchar_t* name, HINSTANCE instance, bool addToList)
    : name_(name ? name : L""), instance_(instance), ownsInstance_(false), listed_(addToList) {
  if (listed_) ModuleList().push_back(this);
}

// name_ is declared before instance_, so it is already built when LoadLibraryW reads it.
TModule::TModule(const wchar_t* libraryName, bool mustLoad, bool addToList)
    : name_(libraryName ? libraryName : L""),
      instance_(::LoadLibraryW(name_.c_str())),
      ownsInstance_(instance_ != nullptr),
      listed_(false) {
  // The throw comes before the listing: a constructor that throws runs no destructor, so an entry
  // made earlier would stay in the list as a dangling pointer.
  if (!instance_ && mustLoad) throw TXInvalidModule("library cannot be loaded");
  listed_ = addToList;
  if (listed_) ModuleList().push_back(this);
}

TModule::~TModule() {
  for (const std::wstring& className : registeredClasses_) ::UnregisterClassW(className.c_str(), instance_);
  if (listed_) {
    auto& list = ModuleList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  if (ownsInstance_) ::FreeLibrary(instance_);
}

std::wstring TModule::LoadString(UINT id) const {
  const wchar_t* text = nullptr;
  // A size of 0 asks for a read-only pointer into the resource, which is not terminated.
  int length = ::LoadStringW(instance_, id, reinterpret_cast<wchar_t*>(&text), 0);
  return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

int TModule::LoadString(UINT id, wchar_t* buffer, int size) const {
  return ::LoadStringW(instance_, id, buffer, size);
}

HBITMAP TModule::LoadBitmap(TResId id) const { return ::LoadBitmapW(instance_, id); }
HICON TModule::LoadIcon(TResId id) const { return ::LoadIconW(instance_, id); }
HCURSOR TModule::LoadCursor(TResId id) const { return ::LoadCursorW(instance_, id); }
HMENU TModule::LoadMenu(TResId id) const { return ::LoadMenuW(instance_, id); }
HACCEL TModule::LoadAccelerators(TResId id) const { return ::LoadAcceleratorsW(instance_, id); }

HRSRC TModule::FindResource(TResId id, TResId type) const { return ::FindResourceW(instance_, id, type); }

HRSRC TModule::FindResourceEx(TResId id, TResId type, LANGID language) const {
  // FindResourceExW takes the type before the name, the reverse of FindResourceW.
  return ::FindResourceExW(instance_, type, id, language);
}

FARPROC TModule::GetProcAddress(const char* name) const {
  return instance_ ? ::GetProcAddress(instance_, name) : nullptr;
}

TModule* TModule::FindModule(HINSTANCE instance) {
  for (TModule* module : ModuleList())
    if (module->instance_ == instance) return module;
  return nullptr;
}

bool TModule::IsClassRegistered(const wchar_t* className) const {
  // The name is compared as text with the stored strings, not by address, and case counts.
  return std::find(registeredClasses_.begin(), registeredClasses_.end(), className) != registeredClasses_.end();
}

void TModule::ClassRegistered(const wchar_t* className) {
  if (!IsClassRegistered(className)) registeredClasses_.emplace_back(className);
}

TModuleVersionInfo::TModuleVersionInfo(HINSTANCE instance) {
  wchar_t path[MAX_PATH] = {};
  // Each early return leaves fixed_ null and stringTable_ empty, so IsValid and GetInfoString both
  // answer false.
  if (!::GetModuleFileNameW(instance, path, MAX_PATH)) return;
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return;
  data_.resize(size);
  if (!::GetFileVersionInfoW(path, 0, size, data_.data())) return;

  void* value = nullptr;
  UINT length = 0;
  // fixed_ points into data_, so the buffer must not be resized or replaced from here on.
  if (::VerQueryValueW(data_.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO))
    fixed_ = static_cast<const VS_FIXEDFILEINFO*>(value);
  struct Translation {
    WORD language, codePage;
  };
  if (::VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= sizeof(Translation)) {
    auto* translation = static_cast<const Translation*>(value);
    wchar_t table[40];
    // Only the first language and code page pair is used: 0x0409 with 0x04b0 gives
    // \StringFileInfo\040904b0\, 25 characters, which fits the 40 of table.
    swprintf(table, 40, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    stringTable_ = table;
  }
}

bool TModuleVersionInfo::GetInfoString(const wchar_t* name, std::wstring& value) const {
  if (data_.empty() || stringTable_.empty()) return false;
  void* text = nullptr;
  UINT length = 0;
  std::wstring path = stringTable_ + name;
  // A failed lookup returns before value is written, so the caller's earlier contents survive.
  if (!::VerQueryValueW(data_.data(), path.c_str(), &text, &length) || !text) return false;
  value = static_cast<const wchar_t*>(text);
  return true;
}

}  // namespace OWL
