// Borrowed objects that tell their holders when they go away.
//
// Undo lists and carets are made by one owner (the preferences, a pane) and
// shown by views and controls that do not own them. The object keeps a
// TFreeNotifier; each holder keeps a TFreeLink, which empties itself when
// the object is destroyed and then runs the holder's handler. The handler
// must not call the object: by then only its innermost base is left.
// Main thread only.
#pragma once

#include <functional>
#include <vector>

namespace scandroft {

class TFreeLinkBase;

class TFreeNotifier {
 public:
  TFreeNotifier() = default;
  // Empties every link that still holds the owner.
  ~TFreeNotifier();
  TFreeNotifier(const TFreeNotifier&) = delete;
  TFreeNotifier& operator=(const TFreeNotifier&) = delete;

 private:
  friend class TFreeLinkBase;
  std::vector<TFreeLinkBase*> FLinks;
};

class TFreeLinkBase {
 public:
  TFreeLinkBase(const TFreeLinkBase&) = delete;
  TFreeLinkBase& operator=(const TFreeLinkBase&) = delete;

 protected:
  explicit TFreeLinkBase(std::function<void()> onFreed) : FOnFreed(std::move(onFreed)) {}
  ~TFreeLinkBase() { Listen(nullptr); }
  void Listen(TFreeNotifier* notifier);
  virtual void Forget() = 0;

 private:
  friend class TFreeNotifier;
  void Freed();

  TFreeNotifier* FNotifier = nullptr;
  std::function<void()> FOnFreed;
};

// A pointer to a T (which has `TFreeNotifier& FreeNotifier()`) that is null
// once the T is destroyed; onFreed runs after that.
template <class T>
class TFreeLink final : public TFreeLinkBase {
 public:
  explicit TFreeLink(std::function<void()> onFreed = {}) : TFreeLinkBase(std::move(onFreed)) {}

  T* Get() const { return FObject; }
  void Set(T* object) {
    if (object == FObject) return;
    FObject = object;
    Listen(object ? &object->FreeNotifier() : nullptr);
  }

 private:
  void Forget() override { FObject = nullptr; }

  T* FObject = nullptr;
};

}  // namespace scandroft
