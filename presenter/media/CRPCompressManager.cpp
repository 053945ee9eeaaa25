/*
 * Passes the two shading messages to the shading table. The grey message uses its one percent for
 * red, green and blue, and the RGB message gives the three values separately.
 */
#include "CRPCompressManager.h"

#include "CShadowTable.h"

CRPCompressManager::CRPCompressManager() {
  m_kind = kKindCompressManager;
  m_id = kIdCompressManager;
  m_locked = true;
  m_active = m_savedActive = 1;
}

void CRPCompressManager::ReceiveMessage(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgShadowTableGrey: {
      int32_t percent = msg.GetLong2(0, m_group);
      ShadowTable().SetShade(msg.GetLong1(0, m_group), percent, percent, percent);
      break;
    }
    case kMsgShadowTableRgb:
      ShadowTable().SetShade(msg.GetLong1(0, m_group), msg.GetLong1(1, m_group), msg.GetLong1(2, m_group),
                             msg.GetLong1(3, m_group));
      break;
    default:
      break;
  }
}
