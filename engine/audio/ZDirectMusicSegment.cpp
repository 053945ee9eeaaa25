/*
 * Registers the music segment descriptor class with the audio unit and maps both its descriptor
 * interface and the typed-object interface to the same descriptor base.
 */
#include "ZDirectMusicSegment.h"

#include "ZAudioUnit.h"

ZUV_IMPLEMENT_CLASS(ZDirectMusicSegment, ZDirectMusicSegment, CLSID_ZDirectMusicSegment,
                    g_ZAudioUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZDirectMusicSegment)
  ZUV_INTERFACE_ENTRY(ZSoundDescriptor)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, ZSoundDescriptor)
ZUV_END_INTERFACE_MAP()
