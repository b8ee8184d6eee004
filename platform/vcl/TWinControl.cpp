// Windowed controls, the same on every backend: the window's life, children, bounds,
// alignment, repainting and the messages every windowed control handles. The backends'
// TWinControl.cpp hold the calls into their system: the paint session, the background
// and the window's look.
#include "TWinControl.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "NativeWindow.h"
#include "TReader.h"
#include "Windows.h"

namespace Vcl {

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  while (!FControls.empty()) delete FControls.back();  // their destructors unlink them
  DestroyHandle();
}

HWND TWinControl::Handle() {
  if (!FHandle) {
    if (FParent) FParent->Handle();
    CreateHandle();
  }
  return FHandle;
}

void TWinControl::HandleNeeded() {
  Handle();
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->HandleNeeded();
  }
  if (!FParent) TabOrderChanged();
}

void TWinControl::CreateHandle() {
  CreateWnd();
  Realign();
}

void TWinControl::CreateWnd() {
  // The parent's window, made first, has settled its own font already.
  if (FParentFont && FParent) FFont = FParent->Font();
  FHandle = CreateWindowHandle(FParent ? FParent->Handle() : nullptr);
  PushBounds();
  UpdateWindowLook();
  if (FParent) Native::SetVisible(FHandle, FVisible);
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->DestroyHandle();
  }
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // The handle goes first: messages the window sends while it is destroyed find none.
  HWND window = FHandle;
  FHandle = nullptr;
  Native::DestroyWindow(window);
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  const bool visible = IsWindowVisible(FHandle);
  DestroyHandle();
  HandleNeeded();
  if (visible) Native::SetVisible(FHandle, true);
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // A minimised window reports a 0 x 0 client area; its layout stays as it was,
      // for the restore to show again.
      if (Message.WParam == SIZE_MINIMIZED) break;
      if (!FParent && FHandle) {
        // A top-level window is sized by the user; take the size the window now has.
        Native::GetClientSize(FHandle, &FWidth, &FHeight);
      }
      Realign();
      break;
    case WM_PAINT:
      if (WMPaint(Message)) return;
      break;
    case WM_ERASEBKGND:
      if (WMEraseBkgnd(Message)) return;
      break;
    default:
      if (WMSystemMessage(Message)) return;
      break;
  }
  TControl::WndProc(Message);
}

void TWinControl::PaintWindow(const RECT&) {}

bool TWinControl::PaintStyledBackground(HDC) { return false; }

void TWinControl::UpdateWindowLook() {
  if (!FHandle) return;
  ApplyColorAndFont();
  // The title of a top-level window is its caption; what screen readers call a control
  // is its caption, or else its name.
  if (!FParent) {
    Native::SetText(FHandle, FCaption);
  } else {
    Native::SetAccessibleName(FHandle, FCaption.empty() ? Name : FCaption);
  }
}

void TWinControl::DefaultHandler(TMessage& Message) { Native::DefaultProcessing(FHandle, Message); }

void TWinControl::ChangeScale(int M, int D) {
  TControl::ChangeScale(M, D);
  for (TControl* child : FControls) child->ChangeScale(M, D);
}

void TWinControl::ApplyScaledLook() {
  UpdateWindowLook();
  for (TControl* child : FControls) {
    if (child->FParentFont) child->FFont = FFont;
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (!windowed) continue;
    // A control placed by alignment, whose layout is held, is placed once, by the
    // layout that follows.
    if (FAlignLevel == 0 || windowed->FAlign == alNone) windowed->PushBounds();
    windowed->ApplyScaledLook();
  }
  Realign();
}

void TWinControl::PropertiesChanged() {
  if (!FHandle) return;
  TabOrderChanged();
  UpdateWindowLook();
  if (FParent) Native::SetVisible(FHandle, FVisible);
}

void TWinControl::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "TabOrder") {
    TabOrder = reader.AsInteger(value);
  } else if (name == "TabStop") {
    TabStop = reader.AsBoolean(value);
  } else {
    TControl::ReadProperty(name, value, reader);
  }
}

void TWinControl::InsertControl(TControl* control) {
  FControls.push_back(control);
  control->FParent = this;
  if (FHandle) {
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
      windowed->HandleNeeded();
      TabOrderChanged();
    }
  }
  Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  if (control->FParent == this) control->FParent = nullptr;
  if (FHandle && dynamic_cast<TWinControl*>(control)) TabOrderChanged();
  Realign();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list, bool shownOnly) {
  std::vector<TWinControl*> children;
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) children.push_back(windowed);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
  for (TWinControl* child : children) {
    // A control that does not show with its form (a page behind another) hides its
    // controls too; the form's own visibility does not count, so the first focus is
    // known before the form shows.
    if (shownOnly && (!child->FHandle || !child->Visible())) continue;
    // The control itself, then the controls inside it, as a dialog's Tab goes from a
    // tab control into its page.
    if (child->TabStop) list.push_back(child);
    child->GetTabOrderList(list, shownOnly);
  }
}

std::vector<TWinControl*> TWinControl::TabOrderList(bool shownOnly) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list, shownOnly);
  return list;
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward) {
  const std::vector<TWinControl*> list = TabOrderList(true);
  if (list.empty()) return nullptr;
  const auto at = std::find(list.begin(), list.end(), current);
  if (at == list.end()) return forward ? list.front() : list.back();
  const auto index = static_cast<std::size_t>(at - list.begin());
  return list[forward ? (index + 1) % list.size() : (index + list.size() - 1) % list.size()];
}

TWinControl* TWinControl::FirstFocusControl() {
  const std::vector<TWinControl*> list = TabOrderList(true);
  const auto holdsNone = [&](TWinControl* control) {
    return std::none_of(list.begin(), list.end(), [control](TWinControl* other) {
      for (TWinControl* p = other->FParent; p; p = p->FParent)
        if (p == control) return true;
      return false;
    });
  };
  const auto first = std::find_if(list.begin(), list.end(), holdsNone);
  return first != list.end() ? *first : nullptr;
}

void TWinControl::TabOrderChanged() {
  TWinControl* top = this;
  while (top->FParent) top = top->FParent;
  if (top->FHandle) top->ApplyTabOrder(top->TabOrderList(false));
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  PushBounds();
  if (resized) Realign();
  if (FPlacedByParent == 0) RequestAlign();
}

void TWinControl::PushBounds() {
  if (FHandle) Native::SetBounds(FHandle, FLeft, FTop, FWidth, FHeight);
}

TRect TWinControl::AlignRect() { return TRect{0, 0, ClientWidth(), ClientHeight()}; }

void TWinControl::Realign() {
  if (FAlignLevel > 0) return;
  ++FAlignLevel;
  AlignControls(AlignRect());
  --FAlignLevel;
}

void TWinControl::DisableAlign() {
  ++FAlignLevel;
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->DisableAlign();
  }
}

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->EnableAlign();
  }
}

void TWinControl::RealignAll() {
  Realign();
  for (TControl* child : FControls) {
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->RealignAll();
  }
}

void TWinControl::Repaint() {
  if (!FHandle) return;
  InvalidateRect(FHandle, nullptr, TRUE);
  UpdateWindow(FHandle);
}

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::AlignControls(TRect r) {
  // Sums of positions and sizes in 64 bits, held to the 32-bit range: the edges move by
  // every aligned child's size, and scaling may have made those sizes large.
  const auto at = [](std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  // Each edge in turn; among children of one alignment, the one nearest the edge goes first.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> group;
    for (TControl* c : FControls)
      if (c->Align() == align && c->Visible()) group.push_back(c);
    std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop:
          return a->Top() < b->Top();
        case alBottom:
          return std::int64_t{a->Top()} + a->Height() > std::int64_t{b->Top()} + b->Height();
        case alLeft:
          return a->Left() < b->Left();
        case alRight:
          return std::int64_t{a->Left()} + a->Width() > std::int64_t{b->Left()} + b->Width();
        default:
          return false;
      }
    });
    for (TControl* c : group) {
      auto* windowed = dynamic_cast<TWinControl*>(c);
      if (windowed) ++windowed->FPlacedByParent;
      const int w = at(std::max<std::int64_t>(0, std::int64_t{r.Right} - r.Left));
      const int h = at(std::max<std::int64_t>(0, std::int64_t{r.Bottom} - r.Top));
      switch (align) {
        case alTop:
          c->SetBounds(r.Left, r.Top, w, c->Height());
          r.Top = at(std::int64_t{r.Top} + c->Height());
          break;
        case alBottom:
          c->SetBounds(r.Left, at(std::int64_t{r.Bottom} - c->Height()), w, c->Height());
          r.Bottom = at(std::int64_t{r.Bottom} - c->Height());
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), h);
          r.Left = at(std::int64_t{r.Left} + c->Width());
          break;
        case alRight:
          c->SetBounds(at(std::int64_t{r.Right} - c->Width()), r.Top, c->Width(), h);
          r.Right = at(std::int64_t{r.Right} - c->Width());
          break;
        default:
          c->SetBounds(r.Left, r.Top, w, h);
          break;
      }
      if (windowed) --windowed->FPlacedByParent;
    }
  }
}

}  // namespace Vcl
