// The recording double of the graphical resource manager
// (IGraphicalResources), for entity and weapon tests. GameTestWorld puts
// one in g_GraphicalResourceManager.
//
// It keeps the real manager's rules, so that it hides no fault of its
// callers:
// - Handles are plain numbers and the first one handed out is 0 (the real
//   manager never hands out 0; code that takes 0 for "none" shows up).
//   Handles are never reused; a deleted handle stays unknown.
// - Every operation with an unknown handle (never issued, deleted, -1)
//   logs the real manager's line (once per line and handle, as a missing
//   resource's line is logged once), changes nothing, writes no output and
//   answers false.
// - At most 4094 instances live at once, as in the real pool; one more
//   CreateInstance answers false without a line and leaves the handle.
// - Sections 1 to 254 count their live instances (IsSectionEmpty); 0 and
//   255 are always empty.
// The contract test (tests/game/app/GraphicalResourceContractTest.cpp) runs
// one table of calls against this double and the real manager.
// - Everything passed in is copied; nothing of the caller's is kept.
//
// What it models:
// - every item set on an instance (position, angles, scale, colour,
//   visibility, frame, transform, water heights, divider positions, clip
//   times and weights), readable through Get / Find;
// - resource-wide settings: render bins, depth write and check, section
//   auto-unload;
// - a rig per resource id: named nodes with offsets, clips with durations,
//   and aim clips that turn a node by the angle their time stands for (time
//   t: (3 - t) x pi / 6, times the clip's weight), as the characters'
//   "FireAim" and "ThrowAim" do with "CharHand": about the node's z axis
//   (the default), or about its x axis (TurnAxis::kX), which is how a
//   character's hand turns: its model faces along z and is turned to face
//   left or right about y, so a turn about x swings what the hand holds
//   from straight up (t = 3) to straight ahead (t = 0) in the play field's
//   plane;
// - ConnectInstances and GetTransform: a connected child's world transform
//   is its parent node's (node offset and aim turn, then the parent's own
//   world transform), as the real manager reads a linked instance through
//   its proxy; a free instance's is its scale, then its turns about x, y
//   and z in that order, then its position; a free bitmap instance's (a
//   sprite: the font sheets are built in, AddBitmap adds others) is the
//   identity turned about z by minus its z angle, then its position, as the
//   real manager reads a sprite item;
// - an animation clock (Advance, called by GameTestWorld::Step after the
//   world update): a clip plays once and finishes after its duration
//   divided by its rate (never at rate 0 or below); a negative last argument
//   of PlayAnimation queues it behind the instance's clips still playing;
//   SetClipsFinishAtOnce makes every clip finish at once; an unknown clip
//   logs "*** Animation not found (<name>)" and starts nothing, and an
//   animation handle the instance never gave out counts as finished;
// - water dimensions per resource id (the game's three waters built in);
//   SetWaterHeights refuses a grid shorter than rows x columns with the
//   real manager's line; SetGradient takes a bitmap resource for a water
//   instance and refuses other kinds (an id marked missing logs the real
//   manager's line);
// - the kind of each resource id: what SetResourceType gave it, else the
//   bitmaps of AddBitmap and the waters, else its row in the game's
//   catalogue (a clone takes its original's kind), else a model.
//   GetTransform answers false for the divider and full-screen pictures,
//   SetColour (and SetAllItems with a colour) false for waters and the
//   divider (the colour is still recorded), SetDividerPositions false for
//   anything but the divider, as the real manager does;
// - the animation rules of the real manager: an instance whose resource
//   has no clips answers every animation as finished, StopAnimation false
//   and PlayAnimation "*** Animation not found (<name>)";
//   PlayAnimationAtGameTime starts a clip as PlayAnimation does;
// - the draw action's character mode (SetDrawCharMode with flag 0);
// - bitmap offsets per resource id, and the census of DumpInstanceCounts in
//   the real manager's lines.
//
// Extending it: a later operation of the interface gets its state in
// Instance (or a resource-wide map), its not-found line from the manager's
// table, a line in Calls(), and a test of the fake's own logic where a
// mistake would hide others.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/IGraphicalResources.h"

class FakeGraphicalResources : public IGraphicalResources {
 public:
  // A clip's time and weight as SetAnimationTimeAndWeight left them.
  struct ClipSetting {
    float time = 0.0f;
    float weight = 0.0f;
  };
  // One PlayAnimation.
  struct Animation {
    int32_t handle;
    std::string clip;
    float rate;
    float blend;
    double start;  // seconds of the fake's clock
    double end;    // when it is finished (infinity: never)
    bool stopped = false;
  };
  struct Instance {
    int32_t handle = -1;
    uint32_t resourceId = 0;
    ZVector3 position{0.0f, 0.0f, 0.0f};
    ZVector3 rotation{0.0f, 0.0f, 0.0f};
    ZVector3 scale{1.0f, 1.0f, 1.0f};
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    bool visible = true;
    int frame = 0;
    bool hasTransform = false;
    ZMatrix43 transform = ZMatrix43::Identity;  // the last SetTransform
    int32_t parent = -1;  // connected under parent's node
    std::string parentNode;
    std::vector<float> waterHeights;
    float waterOffset = 0.0f;
    int waterHeightUpdates = 0;
    std::array<float, 4> dividerPositions{0.0f, 0.0f, 0.0f, 0.0f};
    std::map<std::string, ClipSetting> clipSettings;
    std::vector<Animation> animations;
    uint32_t gradient = 0;  // the last SetGradient's bitmap (0: none)
  };
  struct WaterSize {
    uint16_t columns;
    uint16_t rows;
    float width;
    float depth;
  };

  // The real pool's limit of live instances.
  static constexpr size_t kMaxLiveInstances = 4094;

  // The axis of a node about which an aim clip turns it.
  enum class TurnAxis { kZ, kX };

  FakeGraphicalResources();

  // --- Set-up ---
  // A named node of the resource's model, offset from the model's origin.
  void AddNode(uint32_t resourceId, const std::string& name, const ZVector3& offset);
  // A clip of the resource's model; an aim clip also turns the named node.
  void AddClip(uint32_t resourceId, const std::string& name, float seconds,
               const std::string& turnsNode = "", TurnAxis axis = TurnAxis::kZ);
  void SetWaterSize(uint32_t resourceId, const WaterSize& size);
  // The resource is a bitmap: its instances are sprites.
  void AddBitmap(uint32_t resourceId);
  // CreateInstance of the resource fails as for an id the catalogue lacks.
  void SetMissingResource(uint32_t resourceId);
  // The kind of the resource (a ResourceType of app/ResourceCatalogue.h).
  void SetResourceType(uint32_t resourceId, uint32_t type) { m_types[resourceId] = type; }
  void SetClipsFinishAtOnce(bool atOnce) { m_finishAtOnce = atOnce; }
  // The animation clock moves on.
  void Advance(int ms) { m_clock += ms * 0.001; }
  double GetClock() const { return m_clock; }

  // --- Inspection ---
  // The live instance of a handle, or null.
  const Instance* Find(int32_t handle) const;
  // The live instance of a handle; fails the test (and returns a blank one)
  // when there is none.
  const Instance& Get(int32_t handle) const;
  bool IsLive(int32_t handle) const { return Find(handle) != nullptr; }
  size_t LiveCount() const { return m_instances.size(); }
  // The live instances of a resource, oldest first.
  std::vector<int32_t> LiveHandlesOf(uint32_t resourceId) const;
  // How many instances of the resource were ever created.
  int CreatedCount(uint32_t resourceId) const;
  // The opaque and transparent bins set for the resource; (-1, -1) when
  // none was set.
  std::pair<int, int> GetBin(uint32_t resourceId) const;
  // 1 or 0 when set, -1 when not.
  int GetDepthWrite(uint32_t resourceId) const;
  int GetDepthCheck(uint32_t resourceId) const;
  // True when the section was last marked to unload automatically.
  bool IsSectionAutoUnload(int section) const;
  // The offset set for the bitmap resource, or null.
  const ZVector3* GetBitmapOffset(uint32_t resourceId) const;
  // The world transform GetTransform answers (identity for an unknown
  // handle).
  ZMatrix43 WorldTransform(int32_t handle) const;
  // The kind of a resource id as the fake takes it.
  uint32_t TypeOf(uint32_t resourceId) const;
  // The last value SetDrawCharMode gave the draw action (1, as the real
  // manager's start-up sets it, until then).
  int GetDrawCharMode() const { return m_drawCharMode; }
  // One line per call, in order: the operation's name and its arguments
  // ("CreateInstance 0x02040054 -> 3", "SetBin 0x02040054 23").
  const std::vector<std::string>& Calls() const { return m_calls; }
  // The calls whose line starts with the operation name.
  std::vector<std::string> CallsOf(const std::string& operation) const;
  // Every line the fake logged (also written to the application log).
  const std::vector<std::string>& LogLines() const { return m_log; }
  void ClearCalls() { m_calls.clear(); }

  // --- IGraphicalResources ---
  bool CreateInstance(uint32_t resourceId, int32_t* handle) override;
  void DeleteInstance(int32_t handle) override;
  bool IsValidHandle(int32_t handle) override;
  bool SetBin(uint32_t resourceId, int bin) override;
  bool SetBin(uint32_t resourceId, int opaqueBin, int transparentBin) override;
  bool SetDepthWrite(uint32_t resourceId, bool enable) override;
  bool SetDepthCheck(uint32_t resourceId, bool enable) override;
  bool SetBitmapOffset(uint32_t resourceId, const ZVector3& offset) override;
  void SetSectionAutoUnload(int section, bool autoUnload) override;
  bool IsSectionEmpty(int section) override;
  void DumpInstanceCounts() override;
  bool SetPosition(int32_t handle, const ZVector3& position) override;
  bool SetRotation(int32_t handle, const ZVector3& angles) override;
  bool SetScale(int32_t handle, const ZVector3& scale) override;
  bool SetScale(int32_t handle, float scale) override;
  bool SetColour(int32_t handle, const uint8_t* rgba) override;
  bool SetAllItems(int32_t handle, const ZVector3* position, const ZVector3* angles,
                   const ZVector3* scale, const uint8_t* rgba) override;
  bool SetVisible(int32_t handle, bool visible) override;
  bool SetFrame(int32_t handle, uint8_t frame) override;
  bool SetTransform(int32_t handle, const ZMatrix43& transform) override;
  bool GetTransform(int32_t handle, ZMatrix43* transform) override;
  bool ConnectInstances(int32_t child, int32_t parent, const char* nodeName) override;
  bool PlayAnimation(int32_t handle, const char* clip, int32_t* animation, float rate,
                     float blend) override;
  // As PlayAnimation (the fake has one clock); its own line in Calls().
  bool PlayAnimationAtGameTime(int32_t handle, const char* clip, int32_t* animation, float rate,
                               float blend) override;
  bool IsAnimationFinished(int32_t handle, int32_t animation) override;
  bool StopAnimation(int32_t handle, int32_t animation) override;
  bool SetAnimationTimeAndWeight(int32_t handle, const char* clip, float time,
                                 float weight) override;
  bool SetDividerPositions(int32_t handle, float top, float gapTop, float gapBottom,
                           float bottom) override;
  bool GetWaterDimensions(int32_t handle, uint16_t* columns, uint16_t* rows) override;
  bool GetPhysicalWaterDimensions(int32_t handle, float* width, float* depth) override;
  bool SetWaterHeights(int32_t handle, const float* heights, uint32_t count,
                       float offset) override;
  bool SetGradient(int32_t handle, uint32_t bitmapId) override;
  bool SetDrawCharMode(int flag, int value) override;

 private:
  struct Clip {
    float seconds;
    std::string turnsNode;
    TurnAxis axis;
  };
  struct Rig {
    std::map<std::string, ZVector3> nodes;
    std::map<std::string, Clip> clips;
  };

  // The live instance, or null after logging the not-found line.
  Instance* Lookup(int32_t handle, const char* notFoundLine);
  bool Play(const char* operation, int32_t handle, const char* clip, int32_t* animation, float rate,
            float blend);
  const Rig* RigOf(uint32_t resourceId) const;
  const Clip* FindClip(const Instance& instance, const std::string& clip);
  // Waters and the divider take no colour.
  bool TakesColour(uint32_t resourceId) const;
  // The node's transform in its model: its aim turns (about x, then z),
  // then its offset.
  ZMatrix43 NodeTransform(const Instance& parent, const std::string& node) const;
  ZMatrix43 WorldTransform(const Instance& instance, int depth) const;
  void Log(const std::string& line);
  void Call(const std::string& line) { m_calls.push_back(line); }

  std::map<int32_t, Instance> m_instances;
  int32_t m_nextHandle = 0;
  int32_t m_nextAnimation = 0;
  double m_clock = 0.0;
  bool m_finishAtOnce = false;
  std::map<uint32_t, Rig> m_rigs;
  std::map<uint32_t, WaterSize> m_waterSizes;
  std::set<uint32_t> m_missing;
  std::set<uint32_t> m_bitmaps;
  std::map<uint32_t, int> m_created;
  std::map<uint32_t, std::pair<int, int>> m_bins;
  std::map<uint32_t, bool> m_depthWrite;
  std::map<uint32_t, bool> m_depthCheck;
  std::map<int, bool> m_sectionAutoUnload;
  std::map<uint32_t, ZVector3> m_bitmapOffsets;
  std::map<uint32_t, uint32_t> m_types;
  int m_drawCharMode = 1;
  std::vector<std::string> m_calls;
  std::vector<std::string> m_log;
};
