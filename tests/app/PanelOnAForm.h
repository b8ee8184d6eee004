// The program's picture panel on a shown window of its own, for the tests that set the
// picture up on real windows: a plain panel of 667 x 552, the main form's client
// area at 96 DPI, and the program's panel filling it, at scale 1.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ReferencePicture.h"
#include "TestDesktop.h"
#include "Unit1.h"

class PanelOnAForm : public ::testing::Test {
 protected:
  static constexpr int kWidth = 667;
  static constexpr int kHeight = 552;

  void SetUp() override {
    EnsureTestDesktop();
    form_ = new Vcl::TPanel(nullptr);
    form_->SetBounds(0, 0, kWidth, kHeight);
    panel_ = new TPanel(form_);
    panel_->SetParent(form_);
    panel_->SetAlign(Vcl::alClient);
    panel_->FScale = {1, 1};
    form_->HandleNeeded();
    ASSERT_TRUE(ShowAndWaitOnScreen(form_->Handle()));
  }
  void TearDown() override { delete form_; }

  // Handles events until the panel on screen shows `picture` at offset (0, 0) (or, with
  // no picture, is white); returns how many of its pixels differ then.
  int PixelsOffThePicture(const ReferencePicture* picture, std::string* first) const {
    int differences = -1;
    PumpUntil([&] {
      const auto grab = GrabClientArea(panel_->Handle(), kWidth, kHeight);
      if (picture) {
        differences = CountDifferences(grab, kWidth, kHeight, *picture, 0, 0, first);
      } else {
        differences = static_cast<int>(grab.size() - std::count(grab.begin(), grab.end(), 0xFFFFFFu));
      }
      return differences == 0;
    });
    return differences;
  }

  Vcl::TPanel* form_ = nullptr;
  TPanel* panel_ = nullptr;  // owned by form_
};
