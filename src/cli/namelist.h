#pragma once
// A list of names (a batch's design files, as given) kept compactly for the whole run.
// Names given on one command line mostly share their start (a folder, a common stem), so
// each name is kept as the length it shares with the name before and the rest: 10,000
// paths like "designs/d00042.tl2" take about 12 bytes each, where as many std::strings
// took 64 and more. Every 16th name is kept whole, so that reading any name reads at
// most 16.

#include <algorithm>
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
    /// Appends name. Throws std::length_error past 4 GiB of stored bytes.
    void push_back(std::string_view name) {
        std::size_t shared = 0;
        if (size() % kWholeEvery != 0) {
            const std::string last = back();
            const std::size_t most = std::min({last.size(), name.size(), kMostShared});
            while (shared < most && last[shared] == name[shared]) {
                ++shared;
            }
        }
        const std::string_view rest = name.substr(shared);
        if (text_.size() + rest.size() > UINT32_MAX) {
            throw std::length_error("name list too long");
        }
        text_.append(rest);
        ends_.push_back(std::uint32_t(text_.size()));
        shared_.push_back(std::uint16_t(shared));
    }
    /// Removes the last name; the list must not be empty.
    void pop_back() {
        ends_.pop_back();
        shared_.pop_back();
        text_.resize(ends_.empty() ? 0 : ends_.back());
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    /// The i-th name, i < size().
    std::string operator[](std::size_t i) const {
        std::string name;
        for (std::size_t j = i - i % kWholeEvery; j <= i; ++j) {
            appendTo(name, j);
        }
        return name;
    }
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    bool contains(std::string_view name) const {
        std::string each;
        for (std::size_t i = 0; i < size(); ++i) {
            appendTo(each, i);
            if (each == name) {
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
    static constexpr std::size_t kWholeEvery = 16;
    static constexpr std::size_t kMostShared = UINT16_MAX;

    /// Makes name, which holds name i - 1 (anything when i starts a run of kWholeEvery),
    /// name i.
    void appendTo(std::string& name, std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        name.resize(shared_[i]);
        name.append(text_, begin, ends_[i] - begin);
    }

    std::string text_;                  ///< each name's part after what it shares, in order
    std::vector<std::uint32_t> ends_;   ///< ends_[i]: where name i's part ends in text_
    std::vector<std::uint16_t> shared_; ///< shared_[i]: its length shared with name i - 1
};

} // namespace tessaly::cli
