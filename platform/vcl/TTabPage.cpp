/*
 * Runs the base update first, then has a parent notebook refresh its tabs.
 */
#include "TTabPage.h"

#include "TTabbedNotebook.h"

namespace Vcl {

void TTabPage::PropertiesChanged() {
  TWinControl::PropertiesChanged();
  if (auto* notebook = dynamic_cast<TTabbedNotebook*>(FParent)) notebook->UpdateTabs();
}

}  // namespace Vcl
