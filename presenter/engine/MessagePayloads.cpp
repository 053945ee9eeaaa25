/*
 * Replaces a four-text block's cell references with the cells' texts on a copy, so the block
 * itself keeps its references.
 */
#include "MessagePayloads.h"

#include "ValueTypes.h"

std::shared_ptr<const CRPPayload> CFourTexts::ResolveReferences(const CParamBlock* parameters) const {
  bool any = false;
  for (int32_t reference : references) any = any || reference >= 0;
  // Null tells the caller that no entry needed resolving.
  if (!any) return nullptr;
  auto copy = std::make_shared<CFourTexts>(*this);
  for (size_t i = 0; i < references.size(); ++i) {
    if (references[i] < 0) continue;
    const CParamCell* cell = parameters != nullptr ? parameters->GetAt(references[i]) : nullptr;
    const std::string* text = cell != nullptr ? cell->GetText() : nullptr;
    // A missing cell, or a cell without text, leaves the entry empty.
    copy->texts[i] = text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
    copy->references[i] = -1;
  }
  return copy;
}
