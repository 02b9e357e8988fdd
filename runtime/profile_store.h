#pragma once
// The runtime's per-user settings, typed: each value is read and written by its row in profile_keys.h,
// where its section, its name and its default stand once. The program stores them in its settings files;
// tests keep them in memory.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/setting_key.h"

namespace skenvara {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    int Get(const IntSetting& value) const {
        return ReadInt(value.section, value.name).value_or(value.fallback);
    }
    std::string Get(const TextSetting& value) const {
        return ReadText(value.section, value.name).value_or(value.fallback);
    }
    // The stored value, or nothing: for the values whose default is the program's own (see the table).
    std::optional<int> Find(const IntSetting& value) const { return ReadInt(value.section, value.name); }
    std::optional<std::string> Find(const TextSetting& value) const {
        return ReadText(value.section, value.name);
    }
    // False when the value could not be stored.
    bool Set(const IntSetting& value, int number) { return WriteInt(value.section, value.name, number); }
    bool Set(const TextSetting& value, const std::string& text) {
        return WriteText(value.section, value.name, text);
    }
    // False when the value could not be removed.
    bool Remove(const TextSetting& value) { return RemoveValue(value.section, value.name); }

protected:
    // The stored values by section and name; nothing where none (or no number) is stored.
    virtual std::optional<int> ReadInt(std::string_view section, std::string_view name) const = 0;
    virtual std::optional<std::string> ReadText(std::string_view section, std::string_view name) const = 0;
    virtual bool WriteInt(std::string_view section, std::string_view name, int value) = 0;
    virtual bool WriteText(std::string_view section, std::string_view name, const std::string& value) = 0;
    virtual bool RemoveValue(std::string_view section, std::string_view name) = 0;
};

class MemoryProfileStore : public ProfileStore {
public:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, int> ints;
    std::map<Key, std::string> strings;

protected:
    std::optional<int> ReadInt(std::string_view section, std::string_view name) const override {
        auto it = ints.find(Key(section, name));
        return it == ints.end() ? std::nullopt : std::optional<int>(it->second);
    }
    std::optional<std::string> ReadText(std::string_view section, std::string_view name) const override {
        auto it = strings.find(Key(section, name));
        return it == strings.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool WriteInt(std::string_view section, std::string_view name, int value) override {
        ints[Key(section, name)] = value;
        return true;
    }
    bool WriteText(std::string_view section, std::string_view name, const std::string& value) override {
        strings[Key(section, name)] = value;
        return true;
    }
    bool RemoveValue(std::string_view section, std::string_view name) override {
        strings.erase(Key(section, name));
        ints.erase(Key(section, name));
        return true;
    }
};

}  // namespace skenvara
