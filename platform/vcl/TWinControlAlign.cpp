// Alignment of a windowed control's children, the same on every backend.
#include <algorithm>
#include <vector>

#include "TWinControl.h"

namespace Vcl {

// The free space r loses a strip to each edge child, so earlier alignments win the corners: in a
// 100 by 80 area, a top child 20 high and a left child 30 wide leave a client child 70 by 60.
void TWinControl::AlignControls(TRect r) {
  // Each edge in turn; among children of one alignment, the one nearest the edge goes first.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> group;
    for (TControl* c : FControls)
      if (c->Align() == align && c->Visible()) group.push_back(c);
    // Stable, so children whose edges are level keep their FControls order.
    std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop: return a->Top() < b->Top();
        case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft: return a->Left() < b->Left();
        case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
        default: return false;
      }
    });
    for (TControl* c : group) {
      auto* windowed = dynamic_cast<TWinControl*>(c);
      if (windowed) ++windowed->FPlacedByParent;
      // Edge children that overfill the area turn r inside out; sizes then stop at 0.
      const int w = std::max(0, r.Width());
      const int h = std::max(0, r.Height());
      switch (align) {
        // Height is read again after SetBounds, so r shrinks by what the child now has.
        case alTop: c->SetBounds(r.Left, r.Top, w, c->Height()); r.Top += c->Height(); break;
        case alBottom: c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height()); r.Bottom -= c->Height(); break;
        case alLeft: c->SetBounds(r.Left, r.Top, c->Width(), h); r.Left += c->Width(); break;
        case alRight: c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h); r.Right -= c->Width(); break;
        default: c->SetBounds(r.Left, r.Top, w, h); break;
      }
      if (windowed) --windowed->FPlacedByParent;
    }
  }
}

}  // namespace Vcl
