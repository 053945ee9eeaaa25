#include "app/RunSwitches.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "IZD3DScreen.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace {
// A whole decimal number above 0 and at most `limit`; 0 otherwise.
uint64_t ReadCount(const char* text, uint64_t limit) {
  if (!text || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (!end || *end != '\0' || value > limit) return 0;
  return value;
}
}  // namespace

RunSwitches RunSwitches::FromEnvironment() {
  RunSwitches switches;
  if (const char* clock = std::getenv("GRUBSHAVOC_CLOCK")) {
    constexpr char kVirtual[] = "virtual:";
    if (std::strncmp(clock, kVirtual, sizeof kVirtual - 1) == 0)
      switches.virtualFrameMs = static_cast<uint32_t>(ReadCount(clock + sizeof kVirtual - 1, 60000));
  }
  switches.maxFrames = ReadCount(std::getenv("GRUBSHAVOC_MAX_FRAMES"), UINT64_MAX);
  if (const char* capture = std::getenv("GRUBSHAVOC_CAPTURE")) switches.capture = capture;
  if (const char* input = std::getenv("GRUBSHAVOC_INPUT")) switches.input = input;
  return switches;
}

VirtualClock::VirtualClock(uint32_t frameMs) : m_frameMs(frameMs), m_mmClock(0) {
  ZwinSetManualTime(true, 0);
  zwin::SetMmClock(&m_mmClock);
}

VirtualClock::~VirtualClock() {
  zwin::SetMmClock(nullptr);
  ZwinSetManualTime(false);
}

void VirtualClock::Advance() {
  ZwinAdvanceManualTime(static_cast<LONGLONG>(m_frameMs) * 1000);
  m_mmClock.Advance(m_frameMs);
  // The scripted window layer keeps a clock of its own; the SDL one reads
  // the tick count.
  if (ZwinGetBackend() == ZwinBackend::Scripted) ZwinSetClock(GetTickCount());
}

bool FrameCapture::Take(IZD3DScreen* screen) {
  IDirect3DDevice8* device = screen ? screen->GetDevice() : nullptr;
  if (!device) return false;
  std::vector<DWORD> pixels;
  UINT width = 0, height = 0;
  if (FAILED(ZwinD3D8ReadLastFrame(device, &pixels, &width, &height)) || width == 0 || height == 0) return false;
  m_pixels.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) m_pixels[i] = pixels[i] & 0x00FFFFFFu;
  m_width = width;
  m_height = height;
  return true;
}

bool FrameCapture::Write(const char* path) const {
  if (!HasFrame() || !path) return false;
  return SUCCEEDED(ZwinWritePng(path, m_pixels.data(), static_cast<int>(m_width), static_cast<int>(m_height),
                                static_cast<int>(m_width)));
}
