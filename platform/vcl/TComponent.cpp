/*
 * Keeps the ownership tree: a component joins its owner's list when constructed and leaves it when
 * destroyed.
 */
#include "TComponent.h"

#include <algorithm>

#include "TReader.h"

namespace Vcl {

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Must run while FComponents still exists, because each owned component's destructor calls back
  // into RemoveComponent.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  // Reads the list afresh on each pass, as a destructor may shorten it further.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    delete last;  // its destructor removes it from FComponents
  }
}

void TComponent::RemoveComponent(TComponent* component) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
}

void TComponent::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Name") {
    Name = reader.AsString(value);
    return;
  }
  TPersistent::ReadProperty(name, value, reader);
}

}  // namespace Vcl
