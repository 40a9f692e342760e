// Reads members of one entry of a content list (stage list, shop list),
// counting those that are missing or of the wrong kind so a whole file gets
// one log line. Numbers are truncated and saturated to the int range.
#pragma once

#include <picojson.h>

#include <climits>
#include <string>

struct EntryReader {
  const picojson::object& o;
  std::string where;
  int& problems;
  std::string& first;

  const picojson::value* get(const char* key) const {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  }
  void note(const char* key) const {
    if (problems++ == 0) first = where + key;
  }
  int integer(const char* key, int def) const {
    const picojson::value* v = get(key);
    if (!v || !v->is<double>()) {
      note(key);
      return def;
    }
    const double d = v->get<double>();
    if (d >= INT_MAX) return INT_MAX;
    if (d <= INT_MIN) return INT_MIN;
    return static_cast<int>(d);
  }
  std::string text(const char* key) const {
    const picojson::value* v = get(key);
    if (!v || !v->is<std::string>()) {
      note(key);
      return {};
    }
    return v->get<std::string>();
  }
  bool boolean(const char* key, bool def) const {
    const picojson::value* v = get(key);
    if (!v || !v->is<bool>()) {
      note(key);
      return def;
    }
    return v->get<bool>();
  }
};
