// What a piece of generated text came from: a results file, section, match
// or collected text, an undo file, or nothing. One pointer with its kind in
// the low bits, so the table beside a million runs stays one word per run.
#pragma once

#include <cstdint>

namespace scandroft {

class TResultsFile;
class TResultsSection;
class TResultsMatch;
class TResultsUniqueFileMatch;
class TResultsUniqueGlobalMatch;
class TUndoFile;

enum class TRunObjectKind : std::uint8_t {
  None = 0, File = 1, Section = 2, Match = 3, FileMatch = 4, GlobalMatch = 5, UndoFile = 6,
};

class TRunObject {
 public:
  TRunObject() = default;
  TRunObject(const TResultsFile* p) : TRunObject(p, TRunObjectKind::File) {}  // NOLINT
  TRunObject(const TResultsSection* p) : TRunObject(p, TRunObjectKind::Section) {}  // NOLINT
  TRunObject(const TResultsMatch* p) : TRunObject(p, TRunObjectKind::Match) {}  // NOLINT
  TRunObject(const TResultsUniqueFileMatch* p)  // NOLINT
      : TRunObject(p, TRunObjectKind::FileMatch) {}
  TRunObject(const TResultsUniqueGlobalMatch* p)  // NOLINT
      : TRunObject(p, TRunObjectKind::GlobalMatch) {}
  TRunObject(const TUndoFile* p) : TRunObject(p, TRunObjectKind::UndoFile) {}  // NOLINT

  TRunObjectKind Kind() const { return static_cast<TRunObjectKind>(FBits & kKindMask); }
  explicit operator bool() const { return FBits != 0; }
  const void* Pointer() const { return reinterpret_cast<const void*>(FBits & ~kKindMask); }

  TResultsFile* File() const { return Get<TResultsFile>(TRunObjectKind::File); }
  TResultsSection* Section() const { return Get<TResultsSection>(TRunObjectKind::Section); }
  TResultsMatch* Match() const { return Get<TResultsMatch>(TRunObjectKind::Match); }
  TResultsUniqueFileMatch* FileMatch() const {
    return Get<TResultsUniqueFileMatch>(TRunObjectKind::FileMatch);
  }
  TResultsUniqueGlobalMatch* GlobalMatch() const {
    return Get<TResultsUniqueGlobalMatch>(TRunObjectKind::GlobalMatch);
  }
  TUndoFile* UndoFile() const { return Get<TUndoFile>(TRunObjectKind::UndoFile); }

  friend bool operator==(TRunObject a, TRunObject b) { return a.FBits == b.FBits; }

 private:
  // Every kind holds pointers, so its objects lie on 8-byte boundaries.
  static constexpr std::uintptr_t kKindMask = 7;

  TRunObject(const void* p, TRunObjectKind kind)
      : FBits(p ? reinterpret_cast<std::uintptr_t>(p) | static_cast<std::uintptr_t>(kind) : 0) {}
  template <class T>
  T* Get(TRunObjectKind kind) const {
    return Kind() == kind ? static_cast<T*>(const_cast<void*>(Pointer())) : nullptr;
  }

  std::uintptr_t FBits = 0;
};

}  // namespace scandroft
