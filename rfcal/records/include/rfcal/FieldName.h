#pragma once
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace rfcal {

// A field name kept by value in a constexpr layout table, so that names can
// be composed from parts at compile time (the cross-product blocks).
class FieldName {
public:
    static constexpr std::size_t kCapacity = 40;

    constexpr FieldName() = default;
    constexpr FieldName(const char *text) : FieldName(std::string_view{text}) {}
    constexpr FieldName(std::string_view a, std::string_view b = {}, std::string_view c = {},
                        std::string_view d = {}) {
        Append(a);
        Append(b);
        Append(c);
        Append(d);
    }

    constexpr std::string_view View() const { return {chars_.data(), length_}; }

private:
    constexpr void Append(std::string_view part) {
        if (length_ + part.size() > kCapacity) {
            throw std::length_error("field name longer than the table allows");
        }
        for (char c : part) {
            chars_[length_++] = c;
        }
    }

    std::array<char, kCapacity> chars_{};
    std::size_t length_ = 0;
};

} // namespace rfcal
