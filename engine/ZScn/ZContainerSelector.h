// ZContainerSelector: picks one of several containers. The traversal visits
// Choices[CurrentChoice] when CurrentChoice is below the number of choices,
// and nothing otherwise.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZContainerSelector = ZuvGuid("D57E1573-5A42-4FA8-ADA1-2766A590834C");

class ZSCN_API ZContainerSelector : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZContainerSelector)
  ZUV_VALUE_ACCESSORS(uint32_t, CurrentChoice)

 public:
  ZMField<ZContainer*> m_Choices;

  // The current choice, or null when CurrentChoice is out of range.
  ZContainer* GetCurrentContainer() const {
    return m_CurrentChoice < m_Choices.GetCount() ? m_Choices[m_CurrentChoice] : nullptr;
  }

 protected:
  explicit ZContainerSelector(uint16_t classIndex) : ZContainer(classIndex) {}

  uint32_t m_CurrentChoice = 0;
};
