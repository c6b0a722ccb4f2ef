#pragma once
// SpSessionTable: session number to the protocol of the answer it waits for, in a sorted flat
// array. Sessions come and go with every request, so a node-based map would allocate and free
// on each; this one allocates only when more sessions are open than ever before. Not thread
// safe: SpRpc guards it.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

struct SpProtocol;

class SpSessionTable {
 public:
  explicit SpSessionTable(size_t reserve = 64) { m_entries.reserve(reserve); }

  // The recorded protocol (which may be null) or false when the session is absent.
  bool Find(int session, const SpProtocol*& protocol) const {
    auto it = LowerBound(session);
    if (it == m_entries.end() || it->first != session) return false;
    protocol = it->second;
    return true;
  }
  bool Contains(int session) const {
    const SpProtocol* ignored = nullptr;
    return Find(session, ignored);
  }
  // Records or replaces.
  void Set(int session, const SpProtocol* protocol) {
    auto it = LowerBound(session);
    if (it != m_entries.end() && it->first == session) it->second = protocol;
    else m_entries.insert(it, {session, protocol});
  }
  // The protocol that was recorded, or null; nothing when absent.
  bool Take(int session, const SpProtocol*& protocol) {
    auto it = LowerBound(session);
    if (it == m_entries.end() || it->first != session) return false;
    protocol = it->second;
    m_entries.erase(it);
    return true;
  }
  void Erase(int session) {
    const SpProtocol* ignored = nullptr;
    (void)Take(session, ignored);
  }
  void EraseLowest() {
    if (!m_entries.empty()) m_entries.erase(m_entries.begin());
  }
  void Clear() { m_entries.clear(); }
  size_t size() const { return m_entries.size(); }

 private:
  using Entry = std::pair<int, const SpProtocol*>;

  std::vector<Entry>::const_iterator LowerBound(int session) const {
    return std::lower_bound(m_entries.begin(), m_entries.end(), session,
                            [](const Entry& entry, int value) { return entry.first < value; });
  }
  std::vector<Entry>::iterator LowerBound(int session) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), session,
                            [](const Entry& entry, int value) { return entry.first < value; });
  }

  std::vector<Entry> m_entries;
};
