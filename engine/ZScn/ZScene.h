// ZScene: the collector the gather-scene action fills. It keeps three lists
// (cameras, lights and proxies) of nodes found under some root, each with
// the chain of matrix cores between the root and the node, and gives an
// item's world matrix (node space to root space) computed fresh from that
// chain.
//
// Entries are keyed by (root, node), ordered by root address and then node
// address. An entry holds a reference to its node and to every core of its
// path; the root is only a key. Adding the same pair again replaces the
// path. Nothing removes entries when the graph changes.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ZMatrix.h"
#include "ZMatrix43.h"
#include "ZScnApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

struct IZAction;

inline constexpr CLSID CLSID_ZScene = ZuvGuid("E0842F1F-1E3E-42DE-A308-676950672FB2");
inline constexpr IID IID_IZScene = ZuvGuid("0B4B07E5-1C7B-4FF6-9913-CFEA7824D2EB");

// The three groups behave alike:
//  - Add (node, root, path, count): finds or inserts the (root, node) entry
//    and gives it the count matrix cores of the path, outermost first. 0;
//    E_POINTER for a null node, or a null path with a count.
//  - Remove (node, root): removes that entry (E_FAIL when there is none);
//    with a null node every entry of that root. 0.
//  - Get...Count: the number of entries.
//  - Get (index, node, root): the entry at that position in key order. 0;
//    E_INVALIDARG (both null) for an index from the count on.
//  - Get...WorldMatrix (node, root, matrix): the product of the path's
//    matrices, deeper ones first, stored in the entry; *matrix points at it
//    until the entry changes. E_FAIL and null when there is no entry.
struct IZScene : public IUnknown {
  virtual HRESULT AddCamera(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                            uint32_t count) = 0;
  virtual HRESULT RemoveCamera(ZContainer* node, ZContainer* root) = 0;
  virtual uint32_t GetCameraCount() = 0;
  virtual HRESULT GetCamera(uint32_t index, ZContainer** node, ZContainer** root) = 0;
  virtual HRESULT GetCameraWorldMatrix(ZContainer* node, ZContainer* root,
                                       const ZMatrix43** matrix) = 0;
  virtual HRESULT AddLight(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                           uint32_t count) = 0;
  virtual HRESULT RemoveLight(ZContainer* node, ZContainer* root) = 0;
  virtual uint32_t GetLightCount() = 0;
  virtual HRESULT GetLight(uint32_t index, ZContainer** node, ZContainer** root) = 0;
  virtual HRESULT GetLightWorldMatrix(ZContainer* node, ZContainer* root,
                                      const ZMatrix43** matrix) = 0;
  virtual HRESULT AddProxy(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                           uint32_t count) = 0;
  virtual HRESULT RemoveProxy(ZContainer* node, ZContainer* root) = 0;
  virtual uint32_t GetProxyCount() = 0;
  virtual HRESULT GetProxy(uint32_t index, ZContainer** node, ZContainer** root) = 0;
  virtual HRESULT GetProxyWorldMatrix(ZContainer* node, ZContainer* root,
                                      const ZMatrix43** matrix) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZScene() = default;
};

// The scene applies the library's update action (ZUpdateAction, made by
// class id) to each core of a path before it reads the core's matrix.
class ZSCN_API ZScene final : public ZuvObjectRootBase, public IZScene {
  ZUV_DECLARE_CLASS(ZScene)

  HRESULT AddCamera(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                    uint32_t count) override;
  HRESULT RemoveCamera(ZContainer* node, ZContainer* root) override;
  uint32_t GetCameraCount() override;
  HRESULT GetCamera(uint32_t index, ZContainer** node, ZContainer** root) override;
  HRESULT GetCameraWorldMatrix(ZContainer* node, ZContainer* root,
                               const ZMatrix43** matrix) override;
  HRESULT AddLight(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                   uint32_t count) override;
  HRESULT RemoveLight(ZContainer* node, ZContainer* root) override;
  uint32_t GetLightCount() override;
  HRESULT GetLight(uint32_t index, ZContainer** node, ZContainer** root) override;
  HRESULT GetLightWorldMatrix(ZContainer* node, ZContainer* root,
                              const ZMatrix43** matrix) override;
  HRESULT AddProxy(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                   uint32_t count) override;
  HRESULT RemoveProxy(ZContainer* node, ZContainer* root) override;
  uint32_t GetProxyCount() override;
  HRESULT GetProxy(uint32_t index, ZContainer** node, ZContainer** root) override;
  HRESULT GetProxyWorldMatrix(ZContainer* node, ZContainer* root,
                              const ZMatrix43** matrix) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  // Keys compare root addresses, then node addresses, as unsigned values.
  using Key = std::pair<uintptr_t, uintptr_t>;
  struct Entry {
    ZuvPtr<ZContainer> node;
    ZContainer* root = nullptr;
    std::vector<ZuvPtr<ZMatrix>> path;
    ZMatrix43 world = ZMatrix43::Identity;
  };
  using Map = std::map<Key, Entry>;

  ZScene();
  ~ZScene();

  static Key KeyOf(ZContainer* node, ZContainer* root) {
    return {reinterpret_cast<uintptr_t>(root), reinterpret_cast<uintptr_t>(node)};
  }
  HRESULT Add(Map& map, ZContainer* node, ZContainer* root, ZMatrix* const* path, uint32_t count);
  HRESULT Remove(Map& map, ZContainer* node, ZContainer* root);
  HRESULT Get(Map& map, uint32_t index, ZContainer** node, ZContainer** root);
  HRESULT WorldMatrix(Map& map, ZContainer* node, ZContainer* root, const ZMatrix43** matrix);

  Map m_lights;
  Map m_cameras;
  Map m_proxies;
  IZAction* m_pUpdateAction = nullptr;  // one reference
};
