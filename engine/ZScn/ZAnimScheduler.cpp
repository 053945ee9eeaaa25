#include "ZAnimScheduler.h"

#include <algorithm>
#include <cmath>

#include "ZScnUnit.h"

ZUV_IMPLEMENT_CLASS(ZAnimScheduler, ZAnimScheduler, CLSID_ZAnimScheduler, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZAnimScheduler)
  ZUV_INTERFACE_ENTRY(IZAnimScheduler)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

namespace {

// How far an entry has faded in at `now`: 0 at the fade's start, 1 at its
// end. A fade of no length is complete.
float FadeInWeight(const ZAnimScheduleEntry& e, float now) {
  const float length = e.fadeEnd - e.fadeStart;
  return length != 0.0f ? (now - e.fadeStart) / length : 1.0f;
}

// What is left of an entry fading out at `now`: 1 at the fade's start, 0 at
// its end. A fade of no length is complete.
float FadeOutWeight(const ZAnimScheduleEntry& e, float now) {
  const float length = e.fadeEnd - e.fadeStart;
  return length != 0.0f ? (e.fadeEnd - now) / length : 0.0f;
}

// Retimes the fade-out of an entry at weight w now so that it goes on from
// that weight and ends at `end`. False when the entry is to go instead (no
// weight left, or no time left to fade in).
bool RetimeFadeOut(ZAnimScheduleEntry& p, float w, float end, float now) {
  if (w == 0.0f) return false;
  p.fadeStart = end - (end - now) / w;
  p.fadeEnd = end;
  return p.fadeStart != p.fadeEnd;
}

void RemoveAt(std::vector<ZAnimScheduleEntry>& list, size_t i) {
  list.erase(list.begin() + static_cast<ptrdiff_t>(i));
}

}  // namespace

ZAnimScheduler::~ZAnimScheduler() { Stop(-1); }

HRESULT ZAnimScheduler::Write(IZObjectOutputStream*) { return E_NOTIMPL; }
HRESULT ZAnimScheduler::Read(IZObjectInputStream*) { return E_NOTIMPL; }

ZAnimClipLibrary* ZAnimScheduler::GetLibrary() const {
  return m_instance ? m_instance->GetClipLibrary() : nullptr;
}

HRESULT ZAnimScheduler::SetInstance(IZAnimInstance* instance) {
  m_instance = instance;
  Stop(-1);
  RebuildMasks();
  return S_OK;
}

void ZAnimScheduler::RebuildMasks() {
  m_clipMasks.clear();
  ZAnimClipLibrary* library = GetLibrary();
  if (!library) return;
  const uint32_t channels = library->GetChannelCount();
  m_clipMasks.resize(library->GetClipCount());
  for (uint32_t clip = 0; clip < m_clipMasks.size(); ++clip) {
    std::vector<uint32_t>& mask = m_clipMasks[clip];
    mask.assign((channels + 31) / 32, 0u);
    for (uint32_t k = 0; k < channels; ++k) {
      const ZAnimCurve* curve = library->GetCurve(clip, k);
      if (curve && !curve->keys.empty()) mask[k / 32] |= 1u << (k % 32);
    }
  }
}

bool ZAnimScheduler::ClipsOverlap(uint32_t a, uint32_t b) const {
  if (a >= m_clipMasks.size() || b >= m_clipMasks.size()) return false;
  const std::vector<uint32_t>& x = m_clipMasks[a];
  const std::vector<uint32_t>& y = m_clipMasks[b];
  for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (x[i] & y[i]) return true;
  return false;
}

void ZAnimScheduler::SetWeight(uint32_t clip, float weight) {
  if (m_instance) m_instance->SetWeight(clip, weight);
}

float ZAnimScheduler::GetWeight(uint32_t clip) {
  const ZAnimClipState* state = m_instance ? m_instance->GetClipState(clip) : nullptr;
  return state ? state->weight : 0.0f;
}

void ZAnimScheduler::EndActive(size_t i) {
  SetWeight(m_active[i].clip, 0.0f);
  RemoveAt(m_active, i);
}

int32_t ZAnimScheduler::Play(uint32_t clip, bool loop, bool flag2, float startOffset, float speed,
                             float fade) {
  const int32_t handle = m_nextHandle++;
  ZAnimClipLibrary* library = GetLibrary();
  const ZAnimClipInfo* info = library ? library->GetClip(clip) : nullptr;
  if (!info || !std::isfinite(info->length) || !(speed > 0.0f) || !std::isfinite(startOffset) ||
      !std::isfinite(fade))
    return -1;
  if (startOffset < 0.0f) {
    // When the clips scheduled now are done; never while one loops.
    float untilDone = 0.0f;
    if (!GetTimeUntilDone(&untilDone)) return -1;
    startOffset = untilDone;
  }
  if (fade < 0.0f) {
    float untilDone = 0.0f;
    GetTimeUntilDone(&untilDone);
    fade = untilDone < startOffset ? 0.0f : untilDone - startOffset;
  }
  ZAnimScheduleEntry entry;
  entry.clip = clip;
  entry.handle = handle;
  entry.state = fade != 0.0f ? kAnimScheduleFadingIn : kAnimSchedulePlaying;
  entry.start = m_now + startOffset;
  entry.end = entry.start + info->length / speed;
  entry.fadeStart = entry.start;
  entry.fadeEnd = entry.start + fade;
  entry.loop = loop ? 1 : 0;
  entry.flag2 = flag2 ? 1 : 0;
  if (!(entry.end > entry.start)) {
    // A clip that takes no time ends where it starts, once.
    entry.end = entry.start;
    entry.loop = 0;
  }
  if (startOffset == 0.0f)
    Activate(entry);
  else
    m_pending.push_back(entry);
  return handle;
}

void ZAnimScheduler::Activate(ZAnimScheduleEntry e) {
  float latest = m_now;
  bool overlap = false;
  const float fadeLength = e.fadeEnd - e.fadeStart;
  for (size_t i = 0; i < m_active.size();) {
    ZAnimScheduleEntry& p = m_active[i];
    if (p.clip == e.clip) {
      // The clip's one time and weight on the instance pass to e.
      RemoveAt(m_active, i);
      continue;
    }
    if (!ClipsOverlap(p.clip, e.clip)) {
      ++i;
      continue;
    }
    overlap = true;
    bool keep = true;
    if (fadeLength == 0.0f) {
      keep = false;
    } else if (p.state == kAnimScheduleFadingIn) {
      // Fades out from the weight it has reached, together with e's fade.
      p.state = kAnimScheduleFadingOut;
      keep = RetimeFadeOut(p, FadeInWeight(p, m_now), e.fadeEnd, m_now);
    } else if (p.state == kAnimScheduleFadingOut) {
      if (p.fadeEnd > e.fadeEnd) {
        const float w = FadeOutWeight(p, m_now);
        keep = RetimeFadeOut(p, w, e.fadeEnd, m_now);
        if (w != 0.0f) latest = e.fadeEnd;
      } else {
        latest = std::max(latest, p.fadeEnd);
      }
    } else if (p.state == kAnimSchedulePlaying) {
      p.state = kAnimScheduleFadingOut;
      p.fadeStart = e.fadeStart;
      if (p.loop || p.end > e.fadeEnd) {
        p.fadeEnd = e.fadeEnd;
        latest = e.fadeEnd;
      } else {
        p.fadeEnd = p.end;
        latest = std::max(latest, p.end);
      }
    }
    if (keep)
      ++i;
    else
      EndActive(i);
  }
  if (overlap) {
    e.state = kAnimScheduleFadingIn;
    e.fadeEnd = latest;
  } else {
    e.state = kAnimSchedulePlaying;
    e.fadeStart = e.fadeEnd = e.start;
  }
  m_active.push_back(e);

  // Local time 0 at the start and the clip's length at the end; a clip
  // that takes no time stays at its time 0.
  ZAnimClipLibrary* library = GetLibrary();
  const ZAnimClipInfo* info = library ? library->GetClip(e.clip) : nullptr;
  float scale = 0.0f, offset = 0.0f;
  if (info && e.end > e.start) {
    scale = info->length / (e.end - e.start);
    offset = -(e.start * scale);
  }
  if (m_instance) m_instance->SetClipTime(e.clip, offset, scale);
}

void ZAnimScheduler::AdvanceLoop(ZAnimScheduleEntry& entry) const {
  // All the whole periods at once: one period at a time would take long
  // after a long pause, and for ever where a period is lost in the
  // rounding of a large time.
  const double period = static_cast<double>(entry.end) - entry.start;
  const double periods = std::floor((static_cast<double>(m_now) - entry.end) / period) + 1.0;
  if (std::isfinite(periods) && periods > 0.0) {
    entry.start = static_cast<float>(entry.start + periods * period);
    entry.end = static_cast<float>(entry.end + periods * period);
  }
  // Where the rounding of large times swallowed the period, the entry
  // still ends after now and after its start, so that it goes on looping.
  if (!(entry.end > m_now) || !(entry.end > entry.start))
    entry.end = std::nextafter(std::max(m_now, entry.start), INFINITY);
}

HRESULT ZAnimScheduler::Update() {
  // 1. Pending entries whose start has come, in order.
  for (size_t i = 0; i < m_pending.size();) {
    if (m_pending[i].start > m_now) {
      ++i;
      continue;
    }
    const ZAnimScheduleEntry entry = m_pending[i];
    RemoveAt(m_pending, i);
    Activate(entry);
  }

  // 2. Fades that have ended, loops and ends.
  for (size_t i = 0; i < m_active.size();) {
    ZAnimScheduleEntry& e = m_active[i];
    if (e.state == kAnimScheduleFadingOut && !(e.fadeEnd > m_now)) {
      EndActive(i);
      continue;
    }
    if (e.state == kAnimScheduleFadingIn && !(e.fadeEnd > m_now)) {
      SetWeight(e.clip, 1.0f);
      e.state = kAnimSchedulePlaying;
    }
    if (!(e.end > m_now)) {
      if (e.loop && e.end > e.start) {
        AdvanceLoop(e);
      } else {
        // The clip's last pose, once, at full weight.
        if (m_instance &&
            (e.state == kAnimScheduleFadingIn || e.state == kAnimSchedulePlaying)) {
          SetWeight(e.clip, 1.0f);
          m_instance->SetTime(e.end);
          m_instance->Evaluate();
        }
        EndActive(i);
        continue;
      }
    }
    ++i;
  }

  // 3. A clip fading in over clips that do not all overlap each other
  // cannot share its weight with them: they go, and it plays alone.
  for (size_t i = 0; i < m_active.size();) {
    if (m_active[i].state != kAnimScheduleFadingIn) {
      ++i;
      continue;
    }
    m_collected.clear();
    for (size_t j = 0; j < m_active.size(); ++j)
      if (j != i && ClipsOverlap(m_active[i].clip, m_active[j].clip)) m_collected.push_back(j);
    if (m_collected.empty()) {
      m_active[i].state = kAnimSchedulePlaying;
      ++i;
      continue;
    }
    bool disjoint = false;
    for (size_t a = 0; a < m_collected.size() && !disjoint; ++a)
      for (size_t b = a + 1; b < m_collected.size() && !disjoint; ++b)
        disjoint = !ClipsOverlap(m_active[m_collected[a]].clip, m_active[m_collected[b]].clip);
    if (!disjoint) {
      ++i;
      continue;
    }
    for (size_t n = m_collected.size(); n > 0; --n) EndActive(m_collected[n - 1]);
    i = 0;
  }

  // 4. Weights from the states.
  for (const ZAnimScheduleEntry& e : m_active) {
    float weight = 0.0f;
    if (e.state == kAnimScheduleFadingIn)
      weight = FadeInWeight(e, m_now);
    else if (e.state == kAnimScheduleFadingOut)
      weight = FadeOutWeight(e, m_now);
    else if (e.state == kAnimSchedulePlaying)
      weight = 1.0f;
    SetWeight(e.clip, weight);
  }

  // 5. A clip fading in and the clips it replaces add up to 1.
  for (size_t i = 0; i < m_active.size(); ++i) {
    if (m_active[i].state != kAnimScheduleFadingIn) continue;
    float sum = 0.0f;
    for (size_t j = 0; j < m_active.size(); ++j) {
      if (j == i || !ClipsOverlap(m_active[i].clip, m_active[j].clip)) continue;
      m_active[j].state = kAnimScheduleFadingOut;
      sum += GetWeight(m_active[j].clip);
    }
    if (sum == 0.0f) continue;
    const float rest = 1.0f - GetWeight(m_active[i].clip);
    for (size_t j = 0; j < m_active.size(); ++j) {
      if (j == i || !ClipsOverlap(m_active[i].clip, m_active[j].clip)) continue;
      SetWeight(m_active[j].clip, rest / sum * GetWeight(m_active[j].clip));
    }
  }

  // 6. The pose of the present time.
  if (m_instance) {
    m_instance->SetTime(m_now);
    m_instance->Evaluate();
  }
  return S_OK;
}

HRESULT ZAnimScheduler::SetTime(float seconds) {
  m_now = seconds;
  return S_OK;
}

bool ZAnimScheduler::GetTimeUntilDone(float* seconds) {
  float t = m_now;
  for (const std::vector<ZAnimScheduleEntry>* list : {&m_active, &m_pending}) {
    for (const ZAnimScheduleEntry& e : *list) {
      t = std::max(t, e.end);
      if (e.loop) {
        if (seconds) *seconds = t - m_now;
        return false;
      }
    }
  }
  if (seconds) *seconds = t - m_now;
  return true;
}

ZAnimScheduleEntry* ZAnimScheduler::FindEntry(int32_t handle) {
  for (ZAnimScheduleEntry& e : m_active)
    if (e.handle == handle) return &e;
  for (ZAnimScheduleEntry& e : m_pending)
    if (e.handle == handle) return &e;
  return nullptr;
}

bool ZAnimScheduler::IsScheduled(int32_t handle) { return FindEntry(handle) != nullptr; }

bool ZAnimScheduler::IsActive(int32_t handle) {
  for (const ZAnimScheduleEntry& e : m_active)
    if (e.handle == handle) return true;
  return false;
}

bool ZAnimScheduler::SetLoop(int32_t handle, bool loop) {
  ZAnimScheduleEntry* entry = FindEntry(handle);
  if (!entry) return false;
  entry->loop = loop ? 1 : 0;
  return true;
}

bool ZAnimScheduler::Stop(int32_t handle) {
  if (handle == -1) {
    m_active.clear();
    m_pending.clear();
    ZAnimClipLibrary* library = GetLibrary();
    const uint32_t clips = library ? library->GetClipCount() : 0;
    for (uint32_t clip = 0; clip < clips; ++clip) SetWeight(clip, 0.0f);
    return false;
  }
  if (handle == -2) {
    m_pending.clear();
    return false;
  }
  for (std::vector<ZAnimScheduleEntry>* list : {&m_active, &m_pending}) {
    for (size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].handle != handle) continue;
      SetWeight((*list)[i].clip, 0.0f);
      RemoveAt(*list, i);
      return true;
    }
  }
  return false;
}
