#pragma once
// A list of names (a batch's design files, as given) kept back to back in one buffer. A
// batch of 10,000 designs holds its list for the whole run: as std::strings it took about
// 64 bytes a name plus the vector (76 bytes for a 23-character path), here it takes the
// name's bytes and 4 more.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::cli {

class NameList {
public:
    /// Appends name. Throws std::length_error past 4 GiB of names in all.
    void push_back(std::string_view name) {
        if (text_.size() + name.size() > UINT32_MAX) {
            throw std::length_error("name list too long");
        }
        text_.append(name);
        ends_.push_back(std::uint32_t(text_.size()));
    }
    /// Removes the last name; the list must not be empty.
    void pop_back() {
        ends_.pop_back();
        text_.resize(ends_.empty() ? 0 : ends_.back());
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    /// The i-th name, i < size().
    std::string_view view(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    std::string operator[](std::size_t i) const { return std::string(view(i)); }
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    bool contains(std::string_view name) const {
        for (std::size_t i = 0; i < size(); ++i) {
            if (view(i) == name) {
                return true;
            }
        }
        return false;
    }

    /// Gives each name as a std::string (`for (const std::string& name : list)`).
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        std::string operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }

    private:
        friend class NameList;
        const_iterator(const NameList* list, std::size_t i) : list_(list), i_(i) {}
        const NameList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const NameList& other) const = default;

private:
    std::string text_;                ///< the names back to back
    std::vector<std::uint32_t> ends_; ///< ends_[i]: where name i ends in text_
};

} // namespace tessaly::cli
