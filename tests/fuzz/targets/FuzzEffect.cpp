// Effect files: the input is read from a file by each of the effect-file
// parser's five entry points (export, Direct3D, OpenGL, PS2 and NGC
// import), each into a fresh shader, as the renderer and the exporter read
// ".zef" files.
#include "../../ZFx/ZFxTestSupport.h"
#include "FuzzEngine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  const std::string path = zuvfuzz::WriteFile("input.zef", data, size);
  ZEffectFileParser parser;
  for (fxtest::Target target : {fxtest::Target::kExport, fxtest::Target::kD3D,
                                fxtest::Target::kOgl, fxtest::Target::kPS2,
                                fxtest::Target::kNGC}) {
    fxtest::Held<ZCustomShader> shader = fxtest::Make<ZCustomShader>();
    fxtest::ParseWith(parser, path, target, shader);
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"sample.zef", fxtest::SampleEffect()},
          {"streams.zef",
           "SYSTEMSTREAM S001 { FLOAT3 POSITION FLOAT3 NORMAL }\n"
           "VERTEXSTREAM V001 { FVF D3DFVF_XYZ END FLOAT3 POSITION LABEL P000 }\n"
           "VERTEXSHADER VSH2 {\n  STREAM S001\n  DECLARATION\n  STREAM V001\n}\n"
           "TECHNIQUE T001\n  PASS P001\n    Z_CULLFACE kCullModeOff\n  END P001\nEND T001\n"
           "ENDFILE"},
          {"comment.zef", "/ only a comment /\nPARAMETER A\nLODSWITCH L\nENDFILE"}};
}
