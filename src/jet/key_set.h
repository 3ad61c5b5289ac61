// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A set of text values compared as a text column of the database compares them.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/code_page.h"
#include "platform/collation.h"

namespace kolmar::jet::detail {

// The values of a text column, each by a key that values the column's comparison holds
// equal share. While every value is ASCII and the collator has short ASCII keys, those serve;
// the first other value switches the set to full collation keys.
class KeySet {
public:
    explicit KeySet(const platform::TextCollator& collator)
        : collator_(collator), asciiKeys_(collator.hasAsciiSortKeys()) {}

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
    const std::string& keyOf(std::string_view utf8) {
        if (asciiKeys_ && !platform::isAscii(utf8)) {
            asciiKeys_ = false;
            keys_.clear();
            for (const std::string& value : values_) keys_.insert(collator_.sortKeyUtf8(value));
            lastValue_.reset();
        }
        if (!lastValue_ || *lastValue_ != utf8) {
            lastKey_ = asciiKeys_ ? collator_.asciiIdentityKey(utf8) : collator_.sortKeyUtf8(utf8);
            lastValue_ = std::string(utf8);
        }
        return lastKey_;
    }

    const platform::TextCollator& collator_;
    bool asciiKeys_;
    std::vector<std::string> values_;
    std::unordered_set<std::string> keys_;
    std::optional<std::string> lastValue_;
    std::string lastKey_;
};

}  // namespace kolmar::jet::detail
