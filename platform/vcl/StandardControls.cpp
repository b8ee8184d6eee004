/*
 * Enters four control classes in the form reader's registry with a single call.
 */
#include "StandardControls.h"

#include "TMemo.h"
#include "TReader.h"
#include "TStatusBar.h"
#include "TTabPage.h"
#include "TTabbedNotebook.h"

namespace Vcl {

void RegisterStandardControls() { RegisterClasses<TStatusBar, TTabbedNotebook, TTabPage, TMemo>(); }

}  // namespace Vcl
