#pragma once
#include "platform/Control.h"

namespace platform {

// A multi-line text box (the system's edit under our class name): wraps long lines, no border,
// silver and flat, right to left. It takes Enter as a new line and ignores Escape; Tab leaves it.
class Memo : public Control {
  public:
    using Control::Control;
    ~Memo() override;

    // Lines of Windows-1255 text, joined with line breaks.
    void SetLines(const char* const* lines, int count);

    bool WantsReturn() const override { return true; }
    HBRUSH ColorFor(HDC dc) override;

  protected:
    WindowKind Kind() const override;

  private:
    HBRUSH brush_ = nullptr;
};

}  // namespace platform
