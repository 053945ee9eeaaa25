/*
 * Builds a sound bank file from a definition text. Build opens the text, creates a named bank,
 * lets ReadOlderForm or ReadNewerForm turn each keyword record into a descriptor added to the
 * bank, and saves the bank under the bank name. Sample records load audio from a WAV or VAG file,
 * or copy it from a sample already in the bank. Stream records read a PS2 MIC header for channel
 * count, frequency and buffer size. Music records only note a directory. A failed record ends the
 * build with E_FAIL and nothing is saved. Progress goes to the log, often also to standard output.
 */
#include "ZSoundBankBuilder.h"

#include <cstdio>
#include <cstring>

#include "ZAudioHelpers.h"
#include "ZAudioUnit.h"
#include "ZBankDefinitionReader.h"
#include "ZDirectMusicDescriptor.h"
#include "ZFile.h"
#include "ZSampleData.h"
#include "ZSoundBank.h"
#include "ZStreamedSampleDescriptor.h"

ZUV_IMPLEMENT_CLASS(ZSoundBankBuilder, ZSoundBankBuilder, CLSID_ZSoundBankBuilder, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZSoundBankBuilder)
  ZUV_INTERFACE_ENTRY(IZSoundBankBuilder)
ZUV_END_INTERFACE_MAP()

namespace {

using Text = ZBankDefinitionReader;

// The header bytes of a PS2 MIC file that the builder reads: the channel
// count at 8, the frequency at 12 and the buffer size at 16.
constexpr uint32_t kMicHeaderBytes = 64;
// The last field read is four bytes at offset 16, so a header needs at least 20 bytes. A shorter
// read is reported as an error.
constexpr uint32_t kMicHeaderNeeded = 20;

// Standard output only.
void Print(const char* text) {
  // Flushing right away keeps the printed progress in step with the log lines.
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// A message for the log's info stream that is also printed.
void Report(const ZString& text) {
  LogInfoStream() << text;
  Print(text);
}

// Concatenates up to three pieces; the missing ones default to empty.
ZString Join(const char* a, const char* b = "", const char* c = "") {
  ZString text(a);
  text += b;
  text += c;
  return text;
}

// A field that holds nothing because the text ended.
bool Missing(int end, const ZString& field) { return end == Text::kEnd && field.IsEmpty(); }

bool AddOlderSample(Text& text, ZSoundBank* bank) {
  ZString name, file, loopWord;
  int32_t priority = 1;
  // The older form holds one value per line: name, file, priority and loop word, then the volume
  // and distance block.
  if (text.Scan("%s\n%s\n%d\n%s\n", &name, &file, &priority, &loopWord) == Text::kEnd) return false;
  float volume = 1.0f, farVolume = 0.0f, maxDistance = 200.0f, minDistance = 1.0f;
  // This value is read only to step past it in the text.
  int32_t unused = 0;
  if (text.Scan("%f\n%f\n%f\n%f\n%d\n", &volume, &farVolume, &maxDistance, &minDistance,
                &unused) == Text::kEnd)
    return false;
  ZuvPtr<ZSampleData> sample(ZuvClassAccess::New<ZSampleData>());
  if (!sample) return false;
  // A file that fails to read is tried once more.
  if (!sample->LoadWav(file) && !sample->LoadWav(file)) return false;
  sample->SetName(name);
  sample->SetPriority(priority);
  // A prefix test, so any word starting with LOOP, such as LOOPED, turns looping on.
  sample->SetLooping(std::strncmp(loopWord, "LOOP", 4) == 0);
  sample->SetVolume(volume);
  sample->SetFarVolume(farVolume);
  sample->SetMaxDistance(maxDistance);
  sample->SetMinDistance(minDistance);
  return bank->AddEntry(sample);
}

// The sample's bytes from a WAV or VAG file, or shared with an earlier
// sample of the bank.
bool LoadSource(ZSampleData* sample, const ZString& source, ZSoundBank* bank) {
  const char* kSuggestion = " - (suggestion: check this file exists)\n";
  // The extension test is a case-sensitive substring search. "a.wav.bak" counts as WAV, while
  // "A.WAV" does not and is looked up as a bank entry name.
  if (std::strstr(source, ".wav")) {
    if (sample->LoadWav(source)) return true;
    Report(Join("Error creating sample from wavfile - ", source, kSuggestion));
    return false;
  }
  if (std::strstr(source, ".vag")) {
    if (sample->LoadVag(source)) return true;
    Report(Join("Error creating sample from vagfile - ", source, kSuggestion));
    return false;
  }
  // Any other source names an earlier sample of this bank. That entry must come before this record
  // in the text.
  if (!bank->Contains(source)) {
    Report(Join("Error seeking - ", source, " not found in this bank!\n"));
    return false;
  }
  ZSoundDescriptor* entry = bank->GetEntry(bank->IndexOf(source));
  // Both the kind and the exact class are checked before the entry is cast to ZSampleData.
  if (!entry || entry->GetKind() != kSoundKindSample ||
      entry->GetClass() != &ZSampleData::c_class) {
    Report(Join("Error - bank entry - ", source, " is NOT a SAMPLE!!!\n"));
    return false;
  }
  return sample->CopyFrom(static_cast<ZSampleData*>(entry));
}

bool AddNewerSample(Text& text, ZSoundBank* bank) {
  LogInfoStream() << "Entered AddSample2\n";
  ZString name, source;
  int end = text.ReadField(name);
  if (Missing(end, name)) {
    Report("Error EOF - whilst attempting to get text ID for sample\n");
    return false;
  }
  end = text.ReadField(source);
  if (Missing(end, source)) {
    Report(Join("Error reading filename for sample named: ", name, "\n"));
    return false;
  }
  ZuvPtr<ZSampleData> sample(ZuvClassAccess::New<ZSampleData>());
  if (!sample || !LoadSource(sample, source, bank)) return false;

  int32_t frequencyOverride = 0, priority = 0, loop = 0;
  float frequencyRandom = 0.0f;
  // The newer form separates fields with tabs and ends the record with a newline after the maximum
  // distance.
  if (text.Scan("%d\t%d\t%d\t%f\t", &frequencyOverride, &priority, &loop, &frequencyRandom) ==
      Text::kEnd) {
    Report("Error reading FreqOverride, Priority, Loop or Freq Randomisation - Unexpected EOF\n");
    return false;
  }
  float volume = 1.0f, farVolume = 0.0f, volumeRandom = 0.0f, minDistance = 1.0f,
        maxDistance = 20000.0f;
  if (text.Scan("%f\t%f\t%f\t%f\t%f\n", &volume, &farVolume, &volumeRandom, &minDistance,
                &maxDistance) == Text::kEnd) {
    Report("Error in Vol or Distance read - unexpected EOF\n");
    return false;
  }
  sample->SetName(name);
  // An override of 0 or less keeps the frequency read from the audio file.
  if (frequencyOverride > 0) sample->SetFrequency(frequencyOverride);
  sample->SetPriority(priority);
  // Looping only when the field is exactly 1; any other number means no loop.
  sample->SetLooping(loop == 1);
  sample->SetFrequencyRandomisation(frequencyRandom);
  sample->SetVolume(volume);
  sample->SetFarVolume(farVolume);
  sample->SetVolumeRandomisation(volumeRandom);
  sample->SetMinDistance(minDistance);
  sample->SetMaxDistance(maxDistance);
  if (!bank->AddEntry(sample)) {
    Report(Join("Error adding ", name, " to Bank\n"));
    return false;
  }
  Report(Join("Successfully created sample - ", name, "\n"));
  return true;
}

// Reads the header of a PS2 MIC stream file; false (with a message) when it
// is missing or too short.
bool ReadMicHeader(const ZString& path, int32_t& channels, int32_t& frequency, int32_t& bufferSize) {
  ZFile file;
  if (FAILED(file.Open(path, kZuvModeRead))) {
    Report(Join("Error locating:", path, "\n"));
    return false;
  }
  Report("Reading PS2 MIC file.. ");
  uint8_t header[kMicHeaderBytes] = {};
  uint32_t done = 0;
  if (FAILED(file.Read(header, kMicHeaderBytes, &done)) || done < kMicHeaderNeeded) {
    Report(Join("Error reading PS2 MIC header: ", path, "\n"));
    return false;
  }
  channels = static_cast<int32_t>(ZuvAudioLoad32(header + 8));
  frequency = static_cast<int32_t>(ZuvAudioLoad32(header + 12));
  bufferSize = static_cast<int32_t>(ZuvAudioLoad32(header + 16));
  return true;
}

bool AddStream(Text& text, ZSoundBank* bank) {
  ZString name, path;
  int end = text.ReadField(name);
  if (Missing(end, name)) {
    LogInfoStream() << "Error getting name of streamedsample\n";
    return false;
  }
  end = text.ReadField(path);
  if (Missing(end, path)) {
    LogInfoStream() << "Error getting streamedsample directory\n";
    return false;
  }
  int32_t priority = 0, loop = 0;
  float volume = 1.0f, fadeIn = 0.0f, fadeOut = 0.0f;
  if (text.Scan("%d\t%d\t%f\t%f\t%f\n", &priority, &loop, &volume, &fadeIn, &fadeOut) ==
      Text::kEnd) {
    Report("Error reading Priority, Loop, Vol, Fadein or FadeOut - Unexpected EOF\n");
    return false;
  }
  // The path is upper-cased before the test, so ".mic" also matches, and the descriptor stores the
  // upper-case path.
  path.ToUpper();
  // Streams that are not MIC files keep one channel and a frequency and buffer size of 0.
  int32_t channels = 1, frequency = 0, bufferSize = 0;
  if (std::strstr(path, ".MIC") && !ReadMicHeader(path, channels, frequency, bufferSize))
    return false;

  ZuvPtr<ZStreamedSampleDescriptor> stream(ZuvClassAccess::New<ZStreamedSampleDescriptor>());
  if (!stream) return false;
  stream->SetName(name);
  stream->SetPath(path);
  stream->SetPriority(priority);
  stream->SetLoop(loop == 1 ? 1 : 0);
  stream->SetVolume(volume);
  stream->SetFadeIn(fadeIn);
  stream->SetFadeOut(fadeOut);
  stream->SetChannelCount(channels);
  stream->SetFrequency(frequency);
  stream->SetBufferSize(bufferSize);
  stream->SetBank(bank);
  // AddEntry's result is not checked here; the stream was tested non-null above, which is the only
  // case where it would answer false.
  bank->AddEntry(stream);
  Report(Join("Successfully created stream - ", name, "\n"));
  LogInfoStream() << "Frequency(" << frequency << ") FadeIn(" << fadeIn << ") FadeOut(" << fadeOut
                  << ") Looping(" << stream->GetLoop() << ") Priority(" << priority
                  << ") BufferSize(" << bufferSize << ")\n";
  return true;
}

bool AddMusicFolder(Text& text, ZSoundBank* bank) {
  ZString name, directory;
  int end = text.ReadField(name);
  if (Missing(end, name)) {
    LogInfoStream() << "Error getting name of DMusic\n";
    return false;
  }
  end = text.ReadField(directory);
  if (Missing(end, directory)) {
    LogInfoStream() << "Error getting DMusic directory\n";
    return false;
  }
  ZuvPtr<ZDirectMusicDescriptor> folder(ZuvClassAccess::New<ZDirectMusicDescriptor>());
  if (!folder) return false;
  folder->SetName(name);
  folder->SetDirectory(directory);
  // Music folders always get priority 0; the text carries no priority for them.
  folder->SetPriority(0);
  folder->SetBank(bank);
  return bank->AddEntry(folder);
}

}  // namespace

bool ZSoundBankBuilder::ReadOlderForm(ZBankDefinitionReader& text, ZSoundBank* bank) {
  for (;;) {
    ZString word;
    // Running out of words ends the older form successfully.
    if (text.Scan("%s\n", &word) == Text::kEnd) return true;
    bool made = true;
    // Words that are neither keyword are skipped. Matching is by prefix, so SAMPLES also starts a
    // sample record.
    if (std::strncmp(word, "SAMPLE", 6) == 0)
      made = AddOlderSample(text, bank);
    else if (std::strncmp(word, "STREAM", 6) == 0)
      made = AddStream(text, bank);
    if (!made) return false;
  }
}

bool ZSoundBankBuilder::ReadNewerForm(ZBankDefinitionReader& text, ZSoundBank* bank) {
  // The first line is passed over and not read as a record.
  text.SkipLine(199);
  for (;;) {
    ZString field;
    const int end = text.ReadField(field);
    // Keywords are compared exactly. A keyword read together with the end flag is still handled
    // before the end test below.
    if (field == "SAMPLE") {
      Print("SAMPLE:\n");
      if (!AddNewerSample(text, bank)) {
        LogInfoStream() << "Error making sample\n";
        return false;
      }
    } else if (field == "STREAM") {
      Print("STREAM:\n");
      if (!AddStream(text, bank)) {
        LogInfoStream() << "Error making stream\n";
        return false;
      }
    } else if (field == "DMUSIC") {
      Print("Direct Music:\n");
      if (!AddMusicFolder(text, bank)) {
        LogInfoStream() << "Error making D.Music Loader\n";
        return false;
      }
    } else if (end == Text::kEnd) {
      return true;
    }
  }
}

HRESULT ZSoundBankBuilder::Build(const char* bankName, const char* definitionPath,
                                 bool newerForm) {
  ZBankDefinitionReader text;
  HRESULT hr = text.Open(definitionPath);
  if (FAILED(hr)) return hr;
  ZuvPtr<ZSoundBank> bank(ZuvClassAccess::New<ZSoundBank>());
  if (!bank) return E_OUTOFMEMORY;
  bank->SetName(bankName);
  const bool made = newerForm ? ReadNewerForm(text, bank) : ReadOlderForm(text, bank);
  if (!made) return E_FAIL;
  // The archive's result is the build's: a bank that could not be written
  // is not reported as built.
  return ZSoundBank::Save(bank, bankName, nullptr);
}

HRESULT ZSoundBankBuilder::BuildBank(const char* bankName, const char* definitionPath) {
  // The older, line-per-value definition form.
  return Build(bankName, definitionPath, false);
}

HRESULT ZSoundBankBuilder::BuildBank2(const char* bankName, const char* definitionPath) {
  // The newer, tab-separated definition form.
  return Build(bankName, definitionPath, true);
}
