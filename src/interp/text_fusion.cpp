#include "interp/text_fusion.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/catalogue.h"
#include "core/element_form.h"
#include "interp/fusion.h"
#include "interp/value_types.h"
#include "interp/variables.h"
#include "library/integer_operand.h"
#include "library/text.h"

namespace kv {

namespace {

// Where the text operand of a fused `text_mid` comes from.
enum class Source : uint8_t { handle, global, local, global_list, local_list };

template <Source S>
constexpr Address address_of() {
    if constexpr (S == Source::global)
        return Address::global;
    else if constexpr (S == Source::local)
        return Address::local;
    else if constexpr (S == Source::global_list)
        return Address::global_list;
    else
        return Address::local_list;
}

// The slice `text_mid` would make: the position clamped to 0 ... length,
// then the count to what is left.
inline std::string_view slice_of(std::string_view text, int32_t pos, int32_t n) {
    const auto length = static_cast<int64_t>(text.size());
    const int64_t p = std::clamp<int64_t>(pos, 0, length);
    const int64_t take = std::clamp<int64_t>(n, 0, length - p);
    return text.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(take));
}

// Runs the position and the length of the `text_mid` item at the pointer.
template <bool kPosReal, bool kLenOne>
inline void run_mid_numbers(int32_t& pos, int32_t& n) {
    ++g_run.pc;  // the text_mid item itself
    pos = kPosReal ? integer_operand(run_real())
                   : integer_operand(static_cast<double>(run_number()));
    if constexpr (kLenOne) {
        ++g_run.pc;  // the constant 1
        n = 1;
    } else {
        n = integer_operand(static_cast<double>(run_number()));
    }
}

// Runs the text operand and gives f the slice. Nothing runs after f, so the
// text of a variable can be read where it lies.
template <Source S, class F>
inline auto with_slice(int32_t pos, int32_t n, F f) {
    if constexpr (S == Source::handle) {
        TextHandle text;
        run_value(text);
        return f(slice_of(text.view(), pos, n));
    } else {
        const Where w = locate<TextType, address_of<S>()>(*g_run.pc++);
        const auto result = f(slice_of(text_table()[w.entry].view(), pos, n));
        apply_auto_step(w.list);
        return result;
    }
}

// text_ord of text_mid: the first byte of the slice, 0 for an empty one.
template <Source S, bool kPosReal, bool kLenOne>
long double op_ord_of_mid() {
    int32_t pos, n;
    run_mid_numbers<kPosReal, kLenOne>(pos, n);
    return with_slice<S>(pos, n, [](std::string_view s) -> uint8_t {
        return s.empty() ? 0 : static_cast<uint8_t>(s.front());
    });
}

// equ_text u (text_mid ...): u runs first, then the slice's operands.
template <Source S, bool kPosReal, bool kLenOne>
uint8_t op_equal_to_mid() {
    TextHandle other;
    run_value(other);
    int32_t pos, n;
    run_mid_numbers<kPosReal, kLenOne>(pos, n);
    const std::string_view u = other.view();
    return with_slice<S>(pos, n, [u](std::string_view s) -> uint8_t { return s == u ? 1 : 0; });
}

// equ_text (text_mid ...) u. When u is one read of a text variable or
// constant (it changes no text), the slice is read where it lies and a u
// of a global is too; otherwise the slice's text is held (a handle, no
// copy) while u runs, since u may change the variable it came from.
template <Source S, bool kOtherGlobal, bool kPosReal, bool kLenOne>
uint8_t op_mid_equal_to() {
    int32_t pos, n;
    run_mid_numbers<kPosReal, kLenOne>(pos, n);
    if constexpr (S == Source::handle) {
        TextHandle text;
        run_value(text);
        const std::string_view s = slice_of(text.view(), pos, n);
        TextHandle other;
        run_value(other);
        return s == other.view() ? 1 : 0;
    } else {
        const Where w = locate<TextType, address_of<S>()>(*g_run.pc++);
        const std::string_view s = slice_of(text_table()[w.entry].view(), pos, n);
        apply_auto_step(w.list);
        if constexpr (kOtherGlobal) {
            return s == text_table()[(g_run.pc++)->data1].view() ? 1 : 0;
        } else {
            TextHandle other;
            run_value(other);
            return s == other.view() ? 1 : 0;
        }
    }
}

// --- choosing the variant ----------------------------------------------------------

enum class Shape : uint8_t { ord, equal_to_mid, mid_equal_to };

enum class Other : uint8_t { any, global };

template <Shape K, Source S, bool kPosReal, bool kLenOne>
Callback variant(Other other) {
    if constexpr (K == Shape::ord)
        return Callback(&op_ord_of_mid<S, kPosReal, kLenOne>);
    else if constexpr (K == Shape::equal_to_mid)
        return Callback(&op_equal_to_mid<S, kPosReal, kLenOne>);
    else if constexpr (S == Source::handle)
        return Callback(&op_mid_equal_to<S, false, kPosReal, kLenOne>);
    else
        return other == Other::global ? Callback(&op_mid_equal_to<S, true, kPosReal, kLenOne>)
                                      : Callback(&op_mid_equal_to<S, false, kPosReal, kLenOne>);
}

template <Shape K, Source S>
Callback variant(bool pos_real, bool len_one, Other o) {
    if (pos_real)
        return len_one ? variant<K, S, true, true>(o) : variant<K, S, true, false>(o);
    return len_one ? variant<K, S, false, true>(o) : variant<K, S, false, false>(o);
}

template <Shape K>
Callback variant(Source s, bool pos_real, bool len_one, Other o) {
    switch (s) {
        case Source::global:
            return variant<K, Source::global>(pos_real, len_one, o);
        case Source::local:
            return variant<K, Source::local>(pos_real, len_one, o);
        case Source::global_list:
            return variant<K, Source::global_list>(pos_real, len_one, o);
        case Source::local_list:
            return variant<K, Source::local_list>(pos_real, len_one, o);
        default:
            return variant<K, Source::handle>(pos_real, len_one, o);
    }
}

// The text_mid item at `at` and its operands, ending at `end`.
struct MidOperands {
    int32_t pos, len, text;
};

bool is_mid(int32_t at) {
    static const ElementRow* row = find_element(id("text_mid"));
    const ElementForm* form = row ? row->form(ResultType::kText) : nullptr;
    return form && at < exec_count() && exec_item(at).fn.any == form->callback.any;
}

// The operands' heads: each named parameter's head skips over that operand.
bool mid_operands(int32_t at, int32_t end, MidOperands& m) {
    m.pos = at + 1;
    const int32_t pos_items = exec_item(m.pos).skip;
    m.len = m.pos + pos_items;
    if (pos_items < 1 || m.len >= end) return false;
    const int32_t len_items = exec_item(m.len).skip;
    m.text = m.len + len_items;
    if (len_items < 1 || m.text >= end) return false;
    return m.text + exec_item(m.text).skip == end;
}

bool is_constant_one(int32_t at) {
    const ExecItem& item = exec_item(at);
    if (item.fn.number != op_number_constant || item.skip != 1) return false;
    double value;
    std::memcpy(&value, &item.data1, sizeof value);
    return value == 1;
}

// The kind of a text operand of one item at `at`, `end` the item behind it.
Source source_at(int32_t at, int32_t end) {
    const ExecItem& text = exec_item(at);
    if (end != at + 1) return Source::handle;
    for (Source s : {Source::global, Source::local, Source::global_list, Source::local_list}) {
        const Address a = s == Source::global        ? Address::global
                          : s == Source::local       ? Address::local
                          : s == Source::global_list ? Address::global_list
                                                     : Address::local_list;
        if (text.fn.any == variable_read(ResultType::kText, a).any) return s;
    }
    return Source::handle;
}

// The text_mid at `mid` ends at `end`; for mid_equal_to the other operand
// follows it up to the end of the array.
template <Shape K>
Callback fuse_mid(int32_t mid, int32_t end) {
    MidOperands m;
    if (!is_mid(mid) || !mid_operands(mid, end, m)) return {};
    Source s = source_at(m.text, end);
    Other other = Other::any;
    if constexpr (K == Shape::mid_equal_to) {
        const Source o = source_at(end, exec_count());
        if (o == Source::handle) s = Source::handle;
        if (o == Source::global) other = Other::global;
    }
    const bool pos_real = plant_real_form(m.pos);
    const bool len_one = is_constant_one(m.len);
    return variant<K>(s, pos_real, len_one, other);
}

}  // namespace

Callback fused_text_operation(int32_t function_id, int32_t header, int32_t second) {
    if (function_id == id("text_ord")) return fuse_mid<Shape::ord>(header + 1, exec_count());
    if (function_id == id("equ_text") && exec_item(header).data1 == 1 && second > header + 1) {
        if (Callback f = fuse_mid<Shape::equal_to_mid>(second, exec_count()); f.any) return f;
        return fuse_mid<Shape::mid_equal_to>(header + 1, second);
    }
    return {};
}

}  // namespace kv
