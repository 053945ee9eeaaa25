// Helpers of the scene-tool tests: a recording output stream that stands in
// for the application's log, address masking for text the tools write, and
// a text dump of a graph through the print action.
#pragma once

#include <cstdint>
#include <string>

#include "IZStream.h"
#include "ZActionTestSupport.h"

// A sequential stream on the heap that collects the bytes written to it.
// It counts references as the engine's streams do (AddRef returns the count
// before, Release the count after) and deletes itself when the last goes.
class TRecordingStream final : public IZSequentialStream {
 public:
  // A new stream, held.
  static ZuvPtr<TRecordingStream> Create();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(m_refs++); }
  ULONG Release() override;
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;

  // The references held now (the caller's included).
  int32_t GetRefCount() const { return m_refs; }
  std::string text;

 private:
  TRecordingStream() = default;
  ~TRecordingStream() = default;
  int32_t m_refs = 0;
};

// The text with every run of 16 hexadecimal digits (an address) replaced
// by "<label>" of the graph's container at that address ("<null>" for 0,
// "<?>" for one the graph did not make).
std::string Masked(const std::string& text, const TGraph& graph);

// A small model as the game builds them: a named root group; a transformed
// group with two shapes sharing a shader (material, fog and a texture map
// of an image "wood.tga") over an indexed and a plain triangle set; a skin
// with a two-bone skeleton and a skinned shape; a group with a matrix core;
// and a shape "ghost" with neither shader nor geometry. Its transforms are
// up to date. Labels are the node names.
ZGroup* ModelGraph(TGraph& graph);

// The print action's dump of the graph below root (addresses left as they
// are).
std::string Dump(ZContainer* root);
