// Stand-in entities: classes a test puts in the entity factory under the
// real type ids, in place of the real classes, for the test's duration. Game
// code then makes them as it makes the real ones (MSG_CREATE_ENTITY), reaches
// them through the same views (ILandBlock, ILandPickup, ILandCrate, the
// missile base) and they record the operations it calls instead of drawing,
// sounding or spawning anything.
//
//   StandInScope standIns(&journal);
//   standIns.Use<StandInLandBlock>({1116});
//   standIns.Use<StandInPickup>({1117, 1154});
//   standIns.Use<StandInCrate>({1602});
//   ... run the task ...
//   for (StandInLandBlock* block : standIns.Live<StandInLandBlock>()) ...
//   EXPECT_TRUE(block->HasCall("Pop 1"));
//
// Recording: every stand-in keeps the calls made on it ("SetState 1",
// "SetSquash 0.8", "Pop 1", "StartFalling 550", "Shatter null", "killed",
// "deleted") in Calls(), and writes "<label> <call>" to the journal of the
// scope that was current when it was made (none without one). The label is
// the test's to set; until then it is the type id.
//
// Scopes: Use<T> registers T's creator under each type id; a registration
// replaces the earlier one (a real class's, or another stand-in's) and the
// scope's end restores what was there, last registration first. Scopes nest
// (the inner one's journal is current until it ends); stand-ins that outlive
// their scope stop writing to its journal. Live<T>() lists the
// stand-ins of class T (or derived) still alive in memory, in the order they
// were made; a stand-in leaves the list when it is deleted.
//
// Each stand-in keeps the real class's rules that game code relies on (see
// the views' headers): a block announces its removal and dies when it pops;
// a pickup dies when it shatters and sends MSG_PICKUP_REMOVED with itself
// when it is deleted; SetLastHitter answers as the real block does. They do
// not draw random numbers (a real block's first colour is random), so a test
// that swaps real classes for stand-ins sees another random sequence.
//
// Other families add their stand-ins here: derive from StandInEntity and the
// family's view, record each operation with Record, and keep the rules of the
// view's header.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "entities/BaseEntity.h"
#include "entities/ILandBlock.h"
#include "entities/ILandPickup.h"
#include "weapons/BaseMissile.h"

// The base of every stand-in: the call record, the label and the list of
// live stand-ins.
class StandInEntity : public BaseEntity {
 public:
  StandInEntity();
  ~StandInEntity() override;

  // The label, or the type id while the test has set none.
  std::string Label() const;
  const char* GetName() override;
  // Clearing the alive flag records "killed" (once).
  uint8_t SetAlive(bool alive) override;

  // Records a call: in Calls() and as "<label> <call>" in the journal.
  void Record(const std::string& call);
  const std::vector<std::string>& Calls() const { return m_calls; }
  bool HasCall(const std::string& call) const;
  // How many calls start with the prefix.
  int CountCalls(const std::string& prefix) const;
  void ClearCalls() { m_calls.clear(); }

  // The stand-ins alive in memory, in the order they were made.
  static const std::vector<StandInEntity*>& AllLive();

  std::string label;

 private:
  friend class StandInScope;
  static Journal* c_journal;

  Journal* m_journal;
  std::string m_name;
  std::vector<std::string> m_calls;
};

// Registers stand-in classes under type ids for its lifetime and makes its
// journal the one new stand-ins write to.
class StandInScope {
 public:
  explicit StandInScope(Journal* journal = nullptr);
  // Restores every registration (last first) and the previous journal.
  ~StandInScope();
  StandInScope(const StandInScope&) = delete;
  StandInScope& operator=(const StandInScope&) = delete;

  template <class T>
  void Use(std::initializer_list<int> typeIds) {
    for (int typeId : typeIds) {
      m_registrations.push_back(std::make_unique<ScopedEntityCreator>(typeId, &Make<T>));
    }
  }

  // The live stand-ins of class T (or derived), in the order they were made.
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> found;
    for (StandInEntity* entity : StandInEntity::AllLive()) {
      if (T* standIn = dynamic_cast<T*>(entity)) found.push_back(standIn);
    }
    return found;
  }

 private:
  template <class T>
  static BaseEntity* Make(int) {
    return new T;
  }

  Journal* m_journal;
  Journal* m_previousJournal;
  std::vector<std::unique_ptr<ScopedEntityCreator>> m_registrations;
};

// A land block (type 1116): colour 1, state 4, recolourable, never hit, not
// counting down. Records SetState, SetSquash, EnableCollision, ShowOverlay,
// StartFalling, Pop, SetLastHitter (with the answer) and SetLastHitSide.
class StandInLandBlock : public StandInEntity, public ILandBlock {
 public:
  StandInLandBlock() { HoldLandBlockView(this); }
  bool AnnounceRemoval() override { return true; }

  void SetState(int state) override;
  void SetSquash(float size) override;
  void EnableCollision(bool enable) override;
  void ShowOverlay() override;
  // Stores the fall value and sets the falling flag.
  void StartFalling(int shakeMs) override;
  // Countdown 0, then dead.
  void Pop(bool chain) override;
  int SetLastHitter(BaseEntity* hitter) override;
  void SetLastHitSide(uint8_t side) override;

  int GetColourType() const override { return m_colour; }
  void SetColourType(int colourType) override { m_colour = colourType; }
  int GetState() const override { return m_state; }
  float GetSize() const override { return m_size; }
  int16_t GetHitDelay() const override { return m_hitDelay; }
  void SetHitDelay(int16_t ms) override { m_hitDelay = ms; }
  uint8_t GetLastHitter() const override { return m_lastHitter; }
  uint8_t GetBlockFlags() const override { return m_flags; }
  void SetBlockFlags(uint8_t flags) override { m_flags = flags; }
  bool IsFalling() const override { return (m_flags & kBlockFalling) != 0; }
  bool IsRecolourable() const override { return (m_flags & kBlockRecolourable) != 0; }
  void SetRecolourable(bool recolourable) override;
  int16_t GetShakeTime() const override { return m_shakeTime; }
  const ZVector3& GetHomePosition() const override { return m_home; }
  void SetHomePosition(const ZVector3& position) override { m_home = position; }

  bool IsEnabled() const { return m_collision; }

 private:
  int m_colour = 1;
  int m_state = 4;
  float m_size = 1.0f;
  int16_t m_hitDelay = 0;
  uint8_t m_lastHitter = kNeverHit;
  uint8_t m_flags = kBlockRecolourable;
  int16_t m_shakeTime = 0;
  bool m_collision = true;
  ZVector3 m_home{0.0f, 0.0f, 0.0f};
};

// A star (1117) or a target (1154). Records Shatter with the striker's label
// ("null" for none), then dies; sends MSG_PICKUP_REMOVED when deleted.
class StandInPickup : public StandInEntity, public ILandPickup {
 public:
  ~StandInPickup() override;

  void Shatter(BaseEntity* striker) override;
  uint8_t GetPickupFlags() const override { return m_flags; }
  void SetPickupFlags(uint8_t flags) override { m_flags = flags; }
  int16_t GetHoldCountdown() const override { return m_holdCountdown; }
  void SetHoldCountdown(int16_t ms) override { m_holdCountdown = ms; }
  const ZVector3& GetAnchorPosition() const override { return m_anchor; }
  void SetAnchorPosition(const ZVector3& position) override { m_anchor = position; }

 private:
  uint8_t m_flags = 0;
  int16_t m_holdCountdown = 0;
  ZVector3 m_anchor{0.0f, 0.0f, 0.0f};
};

// A crate (1602): a pickup that also records SetContents.
class StandInCrate : public StandInPickup, public ILandCrate {
 public:
  void SetContents(int code) override;
  int GetContents() const { return m_contents; }

 private:
  int m_contents = 0;
};

// A missile of any missile type (1316-1320) as the land reads it: colour,
// owner's player index (SetSide) and explosion scale of the missile base. It
// stays where it is put (no flight) and never detonates by itself.
class StandInMissile : public BaseMissile {
 public:
  void Update(int) override {}
};
