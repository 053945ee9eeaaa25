/*
 * Registers the entry's one archived field, a 4x4 matrix defaulting to identity.
 */
#include "ZMatrixEntry.h"

ZSCN_BEGIN_CONTAINER(ZMatrixEntry, ZContainer, CLSID_ZMatrixEntry)
  ZUV_FIELD(0, Matrix, Matrix4f, m_Matrix, kScnField, ZMatrix4::Identity)
ZSCN_END_CONTAINER()
