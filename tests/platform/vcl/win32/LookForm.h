// A form laid out as the program's main form, for reading the desktop's look from the
// screen: the form's own area on the left, of the button-face colour, and a notebook on
// the right whose one page is empty (or, without a page, the tab control's bare pane),
// a status bar along the bottom.
#pragma once

#include "TForm.h"
#include "TStatusBar.h"
#include "TTabPage.h"
#include "TTabbedNotebook.h"

namespace looktest {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
// Client points of the form's own area, of the page (the pane without a page), and of
// the status bar along the bottom.
constexpr int kFormX = 100, kFormY = 150;
constexpr int kPageX = 300, kPageY = 150;
constexpr int kBarX = 100, kBarY = kHeight - 8;

inline Vcl::TForm* MakeLookForm(bool withPage) {
  auto* form = new Vcl::TForm(nullptr);
  form->SetCaption("Pryn look probe");
  form->SetBounds(0, 0, kWidth, kHeight);
  auto* bar = new Vcl::TStatusBar(form);
  bar->SetParent(form);
  auto* notebook = new Vcl::TTabbedNotebook(form);
  notebook->SetBounds(kWidth / 2, 0, kWidth / 2, kHeight);
  notebook->SetAlign(Vcl::alRight);
  notebook->SetParent(form);
  if (withPage) {
    auto* page = new Vcl::TTabPage(form);
    page->SetCaption("Default");
    page->SetParent(notebook);
  }
  return form;
}

}  // namespace looktest
