// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A set of text values compared as the primary key of a table written into the database file
// compares them.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "jet/format/general_sort_key.h"
#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::detail {

// The values of a key column, each by a key that the values its comparison holds equal share.
// The comparison is that of the index the column's table gets in the file, Jet's General sort
// order (letter case and trailing blanks do not count; accents, hyphens and apostrophes do;
// "ß" and "SS" are one key), so that a value the presence test finds absent never repeats a
// key of that index. A text with a character the General sort order has no codes for is
// compared by the collator.
class KeySet {
public:
    explicit KeySet(const platform::TextCollator& collator) : collator_(collator) {}

    bool contains(std::string_view utf8) { return keys_.count(keyOf(utf8)) != 0; }

    // Adds a value; false when an equal one is present already.
    bool insert(std::string_view utf8) {
        if (!keys_.insert(keyOf(utf8)).second) return false;
        values_.emplace_back(utf8);
        return true;
    }

    // The values in the order added (UTF-8).
    const std::vector<std::string>& values() const { return values_; }

private:
    // The key of a value; a presence test and the append that follows it ask for the same one.
    // Its first byte tells an index key ('G') from a collation key ('C').
    const std::string& keyOf(std::string_view utf8) {
        if (!lastValue_ || *lastValue_ != utf8) {
            lastKey_.clear();
            std::optional<format::Bytes> key;
            if (platform::isAscii(utf8)) {
                wide_.assign(utf8.begin(), utf8.end());
                key = format::generalSortKey(wide_);
            } else if (const std::optional<std::u16string> text = platform::utf16FromUtf8(utf8)) {
                key = format::generalSortKey(*text);
            }
            if (key) {
                lastKey_ += 'G';
                lastKey_.append(key->begin(), key->end());
            } else {
                lastKey_ += 'C';
                lastKey_ += collator_.sortKeyUtf8(utf8);
            }
            lastValue_ = std::string(utf8);
        }
        return lastKey_;
    }

    const platform::TextCollator& collator_;
    std::vector<std::string> values_;
    std::unordered_set<std::string> keys_;
    std::optional<std::string> lastValue_;
    std::string lastKey_;
    std::u16string wide_;  // an ASCII value in UTF-16
};

}  // namespace kolmar::jet::detail
