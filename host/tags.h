// Tag lists and the type-safe builder behind the variadic tag calls.
#pragma once

// Stands for the platform's <utility/tagitem.h>: a header that includes that one
// behind its guard takes this instead.
#define UTILITY_TAGITEM_H

#include <type_traits>

#include "types.h"

typedef ULONG Tag;

HOST_PACKED_BEGIN
struct TagItem {
    Tag ti_Tag;
    IPTR ti_Data;
};
HOST_PACKED_END

enum : Tag {
    TAG_DONE = 0,
    TAG_END = 0,
    TAG_IGNORE = 1,
    TAG_MORE = 2,
    TAG_SKIP = 3,
    TAG_USER = 0x80000000u,
};

template <typename T>
constexpr IPTR TagValue(T value)
{
    if constexpr (std::is_null_pointer_v<T>) {
        return 0;
    } else if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<IPTR>(value);
    } else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a tag value is a number or a pointer");
        return static_cast<IPTR>(value);
    }
}

// Pairs of (tag, value) closed by TAG_DONE, laid out as a TagItem array.
template <std::size_t N>
struct TagArray {
    TagItem items[N];
    operator TagItem *() { return items; }
};

template <typename... Args>
constexpr auto MakeTags(Args... args)
{
    static_assert(sizeof...(Args) % 2 == 1, "tags come in pairs followed by TAG_DONE");
    constexpr std::size_t count = (sizeof...(Args) + 1) / 2;
    const IPTR values[] = {TagValue(args)...};
    TagArray<count> tags{};
    for (std::size_t i = 0; i < count; i++) {
        tags.items[i].ti_Tag = static_cast<Tag>(values[2 * i]);
        tags.items[i].ti_Data = 2 * i + 1 < sizeof...(Args) ? values[2 * i + 1] : 0;
    }
    return tags;
}
