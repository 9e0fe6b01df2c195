#pragma once

#include "core/sorted_collection.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace textudf {

// The process-wide cache the database's procedures keep through the
// key/value exports: under a text key (at most 100 characters, byte order,
// case-sensitive) and under an integer key, an integer option and four
// texts. Entries are only added or replaced, never removed. One mutex guards
// both lists; readers get copies.
class KeyValueStore
{
public:
    static constexpr std::size_t MaxKeyLength = 100;
    static constexpr int AbsentOption = -100;

    struct Values
    {
        std::string value[4];
        std::int32_t option = 0;
    };

    KeyValueStore();

    // The module's one store and its handle, made on first use.
    static KeyValueStore &instance();
    static std::int32_t instanceHandle();

    void set(std::string_view key, const Values &values);
    void set(std::int32_t key, const Values &values);
    [[nodiscard]] std::optional<std::int32_t> option(std::string_view key) const;
    [[nodiscard]] std::optional<std::int32_t> option(std::int32_t key) const;
    // Value index (0..3) of key; nothing when the key is absent.
    [[nodiscard]] std::optional<std::string> value(std::string_view key, int index) const;
    [[nodiscard]] std::optional<std::string> value(std::int32_t key, int index) const;
    [[nodiscard]] std::size_t size() const;

private:
    struct TextEntry
    {
        std::string key;
        Values values;
    };
    struct IntEntry
    {
        std::int32_t key;
        Values values;
    };

    TextEntry *find(std::string_view key) const;
    IntEntry *find(std::int32_t key) const;

    mutable std::mutex m_mutex;
    core::SortedList<std::unique_ptr<TextEntry>> m_text;
    core::SortedList<std::unique_ptr<IntEntry>> m_int;
};

} // namespace textudf
