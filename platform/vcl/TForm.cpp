#include "TForm.h"

#include <cmath>

#include "NativeWindow.h"
#include "TApplication.h"
#include "TReader.h"
#include "TResourceStream.h"

namespace Vcl {

namespace {

// Upper-case ASCII, as resource names are stored.
String ResourceNameOf(String className) {
  for (char& c : className) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return className;
}

}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;  // a form shows when asked to
}

void TForm::AfterConstruction() {
  const String name = ResourceNameOf(ClassName());
  TResourceStream stream(HInstance, name, RT_RCDATA);
  const auto* bytes = static_cast<const char*>(stream.Memory());
  ReadComponentResource(this, name, std::string_view(bytes, static_cast<size_t>(stream.Size())));
  if (OnCreate) OnCreate(this);
}

void TForm::Loaded() {
  TWinControl::Loaded();
  // The resource's sizes are at its PixelsPerInch in logical pixels; controls work in
  // device pixels, so scale by the density of the screen the window opens on, the one
  // at the form's position.
  const int screenPpi = static_cast<int>(std::lround(96 * Native::ScreenPixelRatioAt(FLeft, FTop)));
  if (PixelsPerInch > 0 && screenPpi != PixelsPerInch) ChangeScale(screenPpi, PixelsPerInch);
  FCurrentPPI = screenPpi;
}

void TForm::ScaleForPPI(int NewPPI) {
  if (NewPPI <= 0 || NewPPI == FCurrentPPI) return;
  const int oldPPI = FCurrentPPI;
  FCurrentPPI = NewPPI;
  ScaleFont(NewPPI, oldPPI);
  for (TControl* child : FControls) child->ChangeScale(NewPPI, oldPPI);
  ApplyScaledLook();
}

void TForm::ScaledClientSize(int NewPPI, int* width, int* height) const {
  *width = FWidth;
  *height = FHeight;
  if (NewPPI <= 0 || NewPPI == FCurrentPPI) return;
  TScaledSize scaledWidth = FScaledClient[0], scaledHeight = FScaledClient[1];
  *width = scaledWidth.Rescale(FWidth, NewPPI, FCurrentPPI);
  *height = scaledHeight.Rescale(FHeight, NewPPI, FCurrentPPI);
}

void TForm::Show() {
  FVisible = true;
  HandleNeeded();
  Native::SetVisible(FHandle, true);
}

void TForm::Close() {
  if (FHandle) Native::SetVisible(FHandle, false);
  FVisible = false;
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_CLOSE) {
    Close();
    return;  // the form has hidden its window itself
  }
  if (Message.Msg == WM_DPICHANGED) {
    const int newPPI = LOWORD(Message.WParam);
    if (newPPI > 0 && newPPI != FCurrentPPI) {
      // The client size the form asked the system for (ScaledClientSize), kept so that
      // a change back gives the size it had, to the pixel.
      FScaledClient[0].Rescale(FWidth, newPPI, FCurrentPPI);
      FScaledClient[1].Rescale(FHeight, newPPI, FCurrentPPI);
    }
    // One layout, in the new client area: the controls and fonts are scaled and the
    // window takes its new rectangle with the layout held, then it is laid out once.
    DisableAlign();
    ScaleForPPI(newPPI);
    if (Message.LParam) {
      Native::PlaceWindow(FHandle, *reinterpret_cast<const RECT*>(Message.LParam));
    } else if (FHandle) {
      Native::GetClientSize(FHandle, &FWidth, &FHeight);
    }
    EnableAlign();
    RealignAll();  // the client area may not have changed, the controls' sizes have
    Message.Result = 0;
    return;
  }
  if (WMDensityMessage(Message)) return;
  TWinControl::WndProc(Message);
}

void TForm::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "ClientWidth") {
    FWidth = reader.AsIntegerIn(value, 0, kMaxControlSize);
  } else if (name == "ClientHeight") {
    FHeight = reader.AsIntegerIn(value, 0, kMaxControlSize);
  } else if (name == "OnCreate") {
    OnCreate = reader.AsEvent<TNotifyEvent>(value);
  } else if (name == "PixelsPerInch") {
    PixelsPerInch = reader.AsInteger(value);
  } else if (name == "TextHeight") {
    TextHeight = reader.AsInteger(value);
  } else if (name == "OldCreateOrder") {
    OldCreateOrder = reader.AsBoolean(value);
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
