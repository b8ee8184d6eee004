/*
 * Ends the ReadProperty chain by raising an error for unclaimed names.
 */
#include "TPersistent.h"

#include "TReader.h"

namespace Vcl {

void TPersistent::ReadProperty(const String& name, const TDfmValue&, TReader& reader) { reader.UnknownProperty(name); }

}  // namespace Vcl
