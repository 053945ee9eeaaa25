// Effect files: the input is read from a file by one of the effect-file
// parser's five entry points (export, Direct3D, OpenGL, PS2 and NGC import),
// chosen by the input's size (size mod 5, in that order), into a fresh
// shader, as the renderer and the exporter read ".zef" files; one parse an
// input, so that a campaign runs many more of them. Each input has a parser
// of its own: a parser keeps the shader of a failed parse until its next
// one, and its attribute optimiser what the techniques it saw shared.
//
// The optimiser offers every attribute of a technique to the resource
// manager, whose shared list keeps each new value (with a reference) for
// the rest of the process, and a later equal attribute is replaced by the
// kept one. So once the parser and the shader are gone, the manager
// collects: what only its list still holds (this input's attributes) goes,
// and the next input meets the list as the engine's start left it.
#include "../../ZFx/ZFxTestSupport.h"
#include "FuzzEngine.h"
#include "FuzzResourceManager.h"
#include "FuzzSupport.h"

namespace {

constexpr fxtest::Target kTargets[] = {fxtest::Target::kExport, fxtest::Target::kD3D, fxtest::Target::kOgl,
                                       fxtest::Target::kPS2, fxtest::Target::kNGC};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  const std::string path = zuvfuzz::WriteFile("input.zef", data, size);
  {
    ZEffectFileParser parser;
    fxtest::Held<ZCustomShader> shader = fxtest::Make<ZCustomShader>();
    fxtest::ParseWith(parser, path, kTargets[size % 5], shader);
  }
  zuvfuzz::ResourceManager()->Collect();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string sample = fxtest::SampleEffect();
  const std::string streams =
      "SYSTEMSTREAM S001 { FLOAT3 POSITION FLOAT3 NORMAL }\n"
      "VERTEXSTREAM V001 { FVF D3DFVF_XYZ END FLOAT3 POSITION LABEL P000 }\n"
      "VERTEXSHADER VSH2 {\n  STREAM S001\n  DECLARATION\n  STREAM V001\n}\n"
      "TECHNIQUE T001\n  PASS P001\n    Z_CULLFACE kCullModeOff\n  END P001\nEND T001\n"
      "ENDFILE";
  // Each file once for every entry point: padded with blanks to each size
  // mod 5.
  zuvfuzz::Seeds seeds;
  for (int entry = 0; entry < 5; ++entry) {
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"sample", sample},
                                     {"streams", streams}}) {
      std::string padded = text;
      while (padded.size() % 5 != static_cast<size_t>(entry)) padded += '\n';
      seeds.push_back({name + "-" + std::to_string(entry) + ".zef", padded});
    }
  }
  seeds.push_back({"comment.zef", "/ only a comment /\nPARAMETER A\nLODSWITCH L\nENDFILE"});
  return seeds;
}
