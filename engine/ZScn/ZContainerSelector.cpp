/*
 * Registers CurrentChoice, a Uint32 defaulting to 0, and Choices, an array of containers.
 */
#include "ZContainerSelector.h"

ZSCN_BEGIN_CONTAINER(ZContainerSelector, ZContainer, CLSID_ZContainerSelector)
  ZUV_FIELD(0, CurrentChoice, Uint32, m_CurrentChoice, kScnField, 0u)
  ZUV_CTR_ARRAY_FIELD(1, Choices, m_Choices, kScnField, ZContainer)
ZSCN_END_CONTAINER()
