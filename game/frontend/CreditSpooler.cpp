/*
 * A Button that rolls the credits. The constructor makes a centred title text. Once the button
 * state is kButtonActive, each Update counts the countdown down, and when it drops below zero it
 * calls SpawnLine, which makes a CreditTextLine of the next credits text along m_lineStart to
 * m_lineEnd. After the last id, SpawnLine returns false and the countdown is reloaded with the end
 * pause. The next expiry posts the select message and sets the state to leaving. Every Update that
 * finds the spooler alive moves the title text to the spooler's position.
 */
#include "frontend/CreditSpooler.h"

#include <cstring>

#include "ZString.h"
#include "frontend/CreditTextLine.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/Task.h"

namespace {

BaseEntity* MakeCreditSpooler(int) { return new CreditSpooler(); }
const EntityRegistration c_registration({CreditSpooler::kTypeId}, &MakeCreditSpooler);

// The game text of the id; null when there is none.
const ZString* GameText(int id) {
  ZString* text = nullptr;
  // A missing store and a failed lookup both give null; the constructor then shows an empty title
  // and SpawnLine leaves a gap.
  if (!g_GameDataStore || !g_GameDataStore->GetString(id, &text)) return nullptr;
  return text;
}

}  // namespace

CreditSpooler::CreditSpooler() {
  m_position = ZVector3(0.0f, 0.0f, 0.0f);
  m_rotation = ZVector3(0.0f, 0.0f, 0.0f);
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  if (auto* text = CreateEntityOf<TextEntity>(TextEntity::kTypeId)) {
    text->SetAlignment(TextEntity::kAlignCentre);
    const ZString* title = GameText(kTitleText);
    text->SetText(title ? title->GetText() : "", 0, 1.0f);
    m_text = EntityRef(text);
  }
}

CreditSpooler::~CreditSpooler() { KillText(); }

const char* CreditSpooler::GetName() { return "Credit Spooler"; }

TextEntity* CreditSpooler::GetText() const { return m_text.Get<TextEntity>(); }

void CreditSpooler::KillText() {
  // Without a game root the text is not killed, but the reference is still reset.
  if (BaseEntity* text = m_text.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
  m_text.Reset();
}

void CreditSpooler::Release() {
  KillText();
  SetAlive(false);
}

bool CreditSpooler::SpawnLine() {
  // m_lineIndex counts the ids tried, blank ones included. At index 46 the id is 3000346, the last
  // one; at 47 the id passes kLastText, so the call returns false without advancing.
  const int id = kFirstText + m_lineIndex;
  if (id > kLastText) return false;
  ++m_lineIndex;
  const ZString* text = GameText(id);
  // A blank or missing text still uses up a full interval, which leaves a gap in the roll.
  if (!text || std::strcmp(text->GetText(), ".") == 0) return true;
  // The text is copied before the store can grow under the new entities.
  const ZString copy = *text;
  auto* line = dynamic_cast<CreditTextLine*>(
      CreateEntityAt(CreditTextLine::kTypeId, m_position, ZVector3(0.0f, 0.0f, 0.0f), ZVector3(0.0f, 0.0f, 0.0f)));
  if (!line) return true;
  line->Setup(&m_lineStart, &m_lineEnd, copy.GetText(), CreditTextLine::kLifetimeMs);
  line->StartArriving();
  return true;
}

void CreditSpooler::Update(int ms) {
  Button::Update(ms);
  if (!IsAlive()) return;
  if (m_state == kButtonActive) {
    m_countdown -= ms;
    if (m_countdown < 0) {
      if (m_finished) {
        if (g_GameRoot) g_GameRoot->PostMessage(m_selectMessage, m_selectParam, nullptr);
        m_state = kButtonLeaving;
        return;
      }
      // Reloading before the spawn lets a false return overwrite it with the end pause instead.
      m_countdown = m_interval;
      if (!SpawnLine()) {
        m_finished = true;
        m_countdown = m_endPause;
      }
    }
  }
  // The title is moved on every alive update, whatever the state.
  if (TextEntity* text = GetText()) text->SetPosition(m_position);
}
