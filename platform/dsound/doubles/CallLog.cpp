/*
 * Records the calls made on the DirectSound test doubles and chooses the HRESULT each call
 * returns. Every member takes the one mutex, so doubles on different threads share the log. Tests
 * queue results with Script or fix them with SetDefault; the doubles then ask Answer for each
 * call. NameNext hands out numbered object names, and the two formatters render argument text.
 */
#include <cstdio>

#include "win/dsound_doubles.h"

void ZwinCallLog::Record(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(line));
}

std::vector<std::string> ZwinCallLog::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy so the caller can read it without holding the lock.
  return calls_;
}

std::vector<std::string> ZwinCallLog::CallsWith(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const std::string& c : calls_)
    if (c.find(text) != std::string::npos) out.push_back(c);
  return out;
}

void ZwinCallLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

void ZwinCallLog::Script(const std::string& method, std::vector<HRESULT> results) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& queue = scripts_[method];
  // Appends, so a later Script for the same method queues behind results not yet used.
  queue.insert(queue.end(), results.begin(), results.end());
}

void ZwinCallLog::SetDefault(const std::string& method, HRESULT result) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaults_[method] = result;
}

// Queued results are used first, then the default, then S_OK. For example, after Script("X",
// {E_FAIL}) and SetDefault("X", E_ABORT), the first answer is E_FAIL and every later one is
// E_ABORT.
HRESULT ZwinCallLog::Answer(const std::string& method) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto s = scripts_.find(method);
  if (s != scripts_.end() && !s->second.empty()) {
    const HRESULT hr = s->second.front();
    s->second.pop_front();
    return hr;
  }
  auto d = defaults_.find(method);
  return d == defaults_.end() ? S_OK : d->second;
}

std::string ZwinCallLog::NameNext(const std::string& kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counters start at zero per kind, so the first "ds" is "ds1" and the next is "ds2".
  return kind + std::to_string(++counters_[kind]);
}

std::string ZwinHex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

std::string ZwinFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
  return text;
}
