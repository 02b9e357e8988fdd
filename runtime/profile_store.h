#pragma once
// The runtime's per-user settings as the update readers need them: named integers and strings in
// sections. The program stores them in its settings file; tests keep them in memory.
#include <map>
#include <string>
#include <utility>

namespace skenvara {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int GetInt(const std::string& section, const std::string& key, int fallback) const = 0;
    virtual std::string GetString(const std::string& section, const std::string& key,
                                  const std::string& fallback) const = 0;
    // False when the value could not be stored.
    virtual bool WriteInt(const std::string& section, const std::string& key, int value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

class MemoryProfileStore : public ProfileStore {
public:
    int GetInt(const std::string& section, const std::string& key, int fallback) const override {
        auto it = ints.find({section, key});
        return it == ints.end() ? fallback : it->second;
    }
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const override {
        auto it = strings.find({section, key});
        return it == strings.end() ? fallback : it->second;
    }
    bool WriteInt(const std::string& section, const std::string& key, int value) override {
        ints[{section, key}] = value;
        return true;
    }
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override {
        strings[{section, key}] = value;
        return true;
    }

    std::map<std::pair<std::string, std::string>, int> ints;
    std::map<std::pair<std::string, std::string>, std::string> strings;
};

}  // namespace skenvara
