// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: nd.mdb changed by the run, table keys (one fixed-width text column, its primary
// key) put into the file by the changer. Where the changer hands back a change, it is applied
// and the new file is checked as the run checks it before the rename: the engine's reader reads
// it, its catalog and permissions as the old file's but for keys, and keys holds the rows
// written. Each input is changed twice, so that keys is added (when the file has none) and
// then replaced. A damaged file may be refused with an error naming it; nothing else may go
// wrong. No page of a changed file belongs to two objects. The first change is also made on a
// file, as the run makes it (written beside, checked, swapped in): where that refuses, the
// file keeps every byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "jet/change/changed_objects.h"
#include "jet/change/database_file_change.h"
#include "jet/file/jet_file.h"
#include "jet/format/page_channel.h"
#include "jet/change/page_ownership.h"
#include "jet/change/table_replacement.h"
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
std::optional<change::ChangedObjects> objectsOf(std::span<const std::uint8_t> image, bool withValues, std::string& why) {
    try {
        file::JetFile file(image, kFileName);
        return change::objectsByEngine(file, "keys", withValues);
    } catch (const kolmar::Error& error) {
        why = error.what();
    } catch (const std::string& reason) {
        why = reason;
    }
    return std::nullopt;
}

void expectNamed(const kolmar::Error& error, const std::string& name) {
    if (std::string(error.what()).find("'" + name + "'") == std::string::npos)
        fail(std::string("a refusal that does not name the file: ") + error.what());
}

// The change made on a file holding `before`, as the run makes it; a refusal leaves the file
// as it was.
void changeFile(std::span<const std::uint8_t> before, const std::vector<std::vector<format::Cell>>& rows) {
    static const kolmar::fuzz::ScratchFile scratch(kFileName);
    scratch.write(before.data(), before.size());
    change::FileChangeLock lock;
    try {
        (void)change::replaceTableInFile(scratch.path(), scratch.path(), test::keysTable(), rows, lock);
    } catch (const kolmar::Error& error) {
        expectNamed(error, scratch.path());
        std::ifstream in(scratch.path(), std::ios::binary);
        const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!std::equal(kept.begin(), kept.end(), before.begin(), before.end()))
            fail(std::string("a refused change altered the file: ") + error.what());
    }
}

// Changes `before` to hold `keys`; the new file, or none when the changer refuses the file.
// With `onFile`, the change is also made on a file.
std::optional<format::Bytes> changeFile(std::span<const std::uint8_t> before, const std::vector<std::string>& keys,
                                    bool onFile) {
    std::vector<std::u16string> texts;
    for (const std::string& key : keys) texts.emplace_back(key.begin(), key.end());
    const std::vector<std::vector<format::Cell>> rows = test::keyRows(texts);
    change::ChangedFile changed;
    try {
        changed = change::replaceTable(before, kFileName, test::keysTable(), rows, 45000.0);
    } catch (const kolmar::Error& error) {
        expectNamed(error, kFileName);
        return std::nullopt;
    }
    if (onFile) changeFile(before, rows);
    if (!std::is_sorted(changed.changedPages.begin(), changed.changedPages.end()) ||
        changed.pages.size() != changed.changedPages.size() ||
        std::size_t{changed.pageCount} * format::kPageSize < before.size() ||
        (!changed.changedPages.empty() && changed.changedPages.back() >= changed.pageCount))
        fail("the change does not describe a file");
    format::Bytes after = changed.applyTo(before);
    {
        kolmar::jet::format::PageReader pages(after, kFileName);
        if (const std::string shared = change::sharedPagesOf(pages); !shared.empty())
            fail("a page of the changed file belongs to two objects: " + shared);
    }

    // The check before the rename, by the engine's reader; it reads the old file (the run
    // opened it before changing it), so it must read the new one as the same with keys changed.
    std::string why;
    const std::optional<change::ChangedObjects> old = objectsOf(before, false, why);
    if (!old) return after;
    const std::optional<change::ChangedObjects> now = objectsOf(after, true, why);
    if (!now) fail("the engine's reader reads the old file but not the new one: " + why);
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end());
    if (const std::string wrong = change::wrongInChange(*old, *now, "keys", expected, "the engine's reader"); !wrong.empty())
        fail(wrong);
    return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<format::Bytes> added =
        changeFile({data, size}, {"PRG  BAL  ", "AB1  CD2  ", "OKL  VLM  ", "LKPR LKTB ", "ZZZ  ZZZ  "}, true);
    if (added) changeFile(*added, {"NEW  ONE  ", "AB1  CD2  "}, false);
    return 0;
}
