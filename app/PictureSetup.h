// Making the picture drawable: a drawing surface for the panel's window, and the
// picture resource decoded and uploaded into the panel's device bitmap.
#pragma once

#include "ImagePanel.h"
#include "SysUtils.h"

// Binds a new drawing surface to the panel's window (the old one is destroyed),
// decodes the picture resource `resourceName` and stores its device bitmap in the
// panel (the old reference is released). The stream and the decoded bitmap are gone
// when this returns, on success and on failure; a failure after the surface was made
// leaves the panel with the new surface and its previous bitmap.
void SetUpPictureSurface(TPanel& panel, const String& resourceName = "PRYNIMG");
