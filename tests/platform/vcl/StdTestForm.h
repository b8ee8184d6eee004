// The main form's status bar, notebook, page and memo as a form resource, with a
// form-like root to read it into, for the standard controls' tests.
#pragma once

#include <gtest/gtest.h>

#include "StandardControls.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TReader.h"
#include "TStatusBar.h"
#include "TTabbedNotebook.h"
#include "TestDesktop.h"

namespace stdtest {

// The memo's instruction line of the program's main form, as UTF-8.
inline const String kKoreanLine =
    "Mouse L button + move(\xEB\x93\x9C\xEB\x9E\x99) : \xEC\x9D\xB4\xEB\xAF\xB8\xEC\xA7\x80 \xEC\x9D\xB4\xEB\x8F\x99.";

// A top-level panel with the main form's published fields.
class TStdTestForm : public Vcl::TPanel {
 public:
  VCL_CLASS_NAME(TStdTestForm)
  using TPanel::TPanel;

  void DefinePublished(Vcl::TPublished& p) override {
    p.AddField("StatusBar1", StatusBar1);
    p.AddField("TabbedNotebook1", TabbedNotebook1);
    p.AddField("Memo1", Memo1);
  }

  Vcl::TStatusBar* StatusBar1 = nullptr;
  Vcl::TTabbedNotebook* TabbedNotebook1 = nullptr;
  Vcl::TMemo* Memo1 = nullptr;
};

// Sizes at 96 DPI. The root's font differs from the default, so that inheriting it shows.
constexpr const char* kFormResource = R"(object StdTestForm: TStdTestForm
  Left = 0
  Top = 0
  Width = 912
  Height = 571
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'DejaVu Sans'
  Font.Style = []
  object StatusBar1: TStatusBar
    Left = 0
    Top = 552
    Width = 912
    Height = 19
    Panels = <>
  end
  object TabbedNotebook1: TTabbedNotebook
    Left = 667
    Top = 0
    Width = 245
    Height = 552
    Align = alRight
    TabFont.Charset = DEFAULT_CHARSET
    TabFont.Color = clBtnText
    TabFont.Height = -11
    TabFont.Name = 'Tahoma'
    TabFont.Style = []
    TabOrder = 2
    object TTabPage
      Left = 4
      Top = 24
      Caption = 'Default'
      object Memo1: TMemo
        Left = 0
        Top = 0
        Width = 237
        Height = 524
        Align = alClient
        Lines.Strings = (
          'Memo1'
          ''
          'Mouse L button + move('#46300#47001') : '#51060#48120#51648' '#51060#46041'.')
        TabOrder = 0
      end
    end
  end
end
)";

// Tests of controls on a shown top-level panel, which each test makes and which goes
// with the test.
class ControlsOnAParent : public ::testing::Test {
 protected:
  using TPanel = Vcl::TPanel;

  static void SetUpTestSuite() {
    EnsureTestDesktop();
    Vcl::RegisterStandardControls();
  }

  void TearDown() override {
    delete parent_;
    PumpFor(0);
  }

  // A shown top-level panel of width x height device pixels to hold the controls.
  TPanel* MakeParent(int width, int height) {
    parent_ = new TPanel(nullptr);
    parent_->SetBounds(0, 0, width, height);
    return parent_;
  }

  // The test form read from its form resource, as the parent; not shown yet.
  TStdTestForm* ReadTestForm() {
    auto* form = new TStdTestForm(nullptr);
    parent_ = form;
    ReadComponentResource(form, "TSTDTESTFORM", kFormResource);
    return form;
  }

  void Show() {
    parent_->HandleNeeded();
    ASSERT_TRUE(ShowAndWaitOnScreen(parent_->Handle()));
  }

  TPanel* parent_ = nullptr;
};

}  // namespace stdtest
