// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: nd.mdb changed by the run, table keys (one fixed-width text column, its primary
// key) put into the file by the changer. Where the changer hands back a change, it is applied
// and the new file is checked as the run checks it before the rename: the engine's reader reads
// it, its catalog and permissions as the old file's but for keys, and keys holds the rows
// written. Each input is changed twice, so that keys is added (when the file has none) and
// then replaced. A damaged file may be refused with an error naming it; nothing else may go
// wrong.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jet/changed_objects.h"
#include "jet/reader/jet_file.h"
#include "jet/writer/table_replacement.h"
#include "platform/error.h"
#include "support/keys_table.h"

namespace {

using namespace kolmar::jet;

constexpr const char* kFileName = "nd.mdb";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "table_change: %s\n", what.c_str());
    __builtin_trap();
}

// The objects of a file as the check reads them; none when the engine's reader refuses it,
// `why` telling why.
std::optional<detail::ChangedObjects> objectsOf(std::span<const std::uint8_t> image, bool withValues, std::string& why) {
    try {
        reader::JetFile file(image, kFileName);
        return detail::objectsByEngine(file, "keys", withValues);
    } catch (const kolmar::Error& error) {
        why = error.what();
    } catch (const std::string& reason) {
        why = reason;
    }
    return std::nullopt;
}

// Changes `before` to hold `keys`; the new file, or none when the changer refuses the file.
std::optional<writer::Bytes> change(std::span<const std::uint8_t> before, const std::vector<std::string>& keys) {
    std::vector<std::u16string> texts;
    for (const std::string& key : keys) texts.emplace_back(key.begin(), key.end());
    writer::ChangedFile changed;
    try {
        changed = writer::replaceTable(before, kFileName, writer::test::keysTable(), writer::test::keyRows(texts), 45000.0);
    } catch (const kolmar::Error& error) {
        if (std::string(error.what()).find(std::string("'") + kFileName + "'") == std::string::npos)
            fail(std::string("a refusal that does not name the file: ") + error.what());
        return std::nullopt;
    }
    if (!std::is_sorted(changed.changedPages.begin(), changed.changedPages.end()) ||
        changed.pages.size() != changed.changedPages.size() ||
        std::size_t{changed.pageCount} * writer::kPageSize < before.size() ||
        (!changed.changedPages.empty() && changed.changedPages.back() >= changed.pageCount))
        fail("the change does not describe a file");
    writer::Bytes after = changed.applyTo(before);

    // The check before the rename, by the engine's reader; it reads the old file (the run
    // opened it before changing it), so it must read the new one as the same with keys changed.
    std::string why;
    const std::optional<detail::ChangedObjects> old = objectsOf(before, false, why);
    if (!old) return after;
    const std::optional<detail::ChangedObjects> now = objectsOf(after, true, why);
    if (!now) fail("the engine's reader reads the old file but not the new one: " + why);
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end());
    if (const std::string wrong = detail::wrongInChange(*old, *now, "keys", expected, "the engine's reader"); !wrong.empty())
        fail(wrong);
    return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<writer::Bytes> added =
        change({data, size}, {"PRG  BAL  ", "AB1  CD2  ", "OKL  VLM  ", "LKPR LKTB ", "ZZZ  ZZZ  "});
    if (added) change(*added, {"NEW  ONE  ", "AB1  CD2  "});
    return 0;
}
