#include "platform/collation.h"

#include "platform/code_page.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kolmar::platform {

namespace {

// Hyphens and apostrophes take part in a comparison only when the texts are equal without
// them, so that "co-op" stays next to "coop" as in the Windows word sort.
bool isLightCharacter(char c) { return c == '-' || c == '\''; }

bool hasLightCharacter(std::string_view text) {
    return std::memchr(text.data(), '-', text.size()) != nullptr ||
           std::memchr(text.data(), '\'', text.size()) != nullptr;
}

std::string_view withoutLightCharacters(std::string_view text, std::string& buffer) {
    buffer.clear();
    for (char c : text)
        if (!isLightCharacter(c)) buffer += c;
    return buffer;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Separates the key of the text without hyphens and apostrophes from the key of the full
// text. Every byte of an ICU sort key after its last level separator (1) is above 1, so the
// pair compares as (first key, then second key).
constexpr char kKeySeparator = '\x01';

}  // namespace

struct TextCollator::Impl {
    UCollator* collator = nullptr;
    // Work buffers; a collator is used from one thread.
    mutable std::string strippedA;
    mutable std::string strippedB;
    mutable std::vector<UChar> wide;
    mutable std::vector<uint8_t> key;

    int compare(std::string_view a, std::string_view b) const {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                   static_cast<int32_t>(b.size()), &status);
        if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
        return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
    }

    // Appends the ICU sort key of `text` (its terminating 0 included).
    void appendKey(std::string_view text, std::string& out) const {
        UErrorCode status = U_ZERO_ERROR;
        int32_t wideLength = 0;
        if (wide.size() < text.size() + 1) wide.resize(text.size() + 1);
        u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, text.data(),
                             static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) wideLength = 0;
        int32_t needed = ucol_getSortKey(collator, wide.data(), wideLength, key.data(),
                                         static_cast<int32_t>(key.size()));
        if (needed > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(needed));
            needed = ucol_getSortKey(collator, wide.data(), wideLength, key.data(), static_cast<int32_t>(key.size()));
        }
        if (needed <= 0) {
            out += '\0';
            return;
        }
        out.append(reinterpret_cast<const char*>(key.data()), static_cast<std::size_t>(needed));
    }
};

TextCollator::TextCollator(const std::string& icuLocale) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    impl_->collator = ucol_open(icuLocale.c_str(), &status);
    if (U_FAILURE(status) || !impl_->collator) {
        if (impl_->collator) ucol_close(impl_->collator);
        status = U_ZERO_ERROR;
        impl_->collator = ucol_open("", &status);
    }
    ucol_setStrength(impl_->collator, UCOL_SECONDARY);
    impl_->key.resize(256);
}

TextCollator::~TextCollator() {
    if (impl_ && impl_->collator) ucol_close(impl_->collator);
}

int TextCollator::compareUtf8(std::string_view a, std::string_view b) const {
    const bool lightA = hasLightCharacter(a);
    const bool lightB = hasLightCharacter(b);
    if (!lightA && !lightB) return impl_->compare(a, b);
    std::string_view strippedA = lightA ? withoutLightCharacters(a, impl_->strippedA) : a;
    std::string_view strippedB = lightB ? withoutLightCharacters(b, impl_->strippedB) : b;
    int result = impl_->compare(strippedA, strippedB);
    if (result != 0) return result;
    return impl_->compare(a, b);
}

int TextCollator::compareAnsi(std::string_view a, std::string_view b) const {
    if (isAscii(a) && isAscii(b)) return compareUtf8(a, b);
    return compareUtf8(ansiToUtf8(a), ansiToUtf8(b));
}

std::string TextCollator::sortKeyUtf8(std::string_view text) const {
    std::string out;
    if (hasLightCharacter(text)) {
        std::string stripped;
        impl_->appendKey(withoutLightCharacters(text, stripped), out);
    } else {
        impl_->appendKey(text, out);
    }
    out.back() = kKeySeparator;  // the first key's terminator
    impl_->appendKey(text, out);
    return out;
}

std::string TextCollator::sortKeyAnsi(std::string_view text) const {
    if (isAscii(text)) return sortKeyUtf8(text);
    return sortKeyUtf8(ansiToUtf8(text));
}

std::string userCollationLocale() {
    std::string posix;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            posix = value;
            break;
        }
    }
    // "cs_CZ.UTF-8", "de_DE@euro", "sr_RS@latin": language and territory, the script from
    // the modifier.
    std::string modifier;
    if (std::size_t at = posix.find('@'); at != std::string::npos) {
        modifier = posix.substr(at + 1);
        posix.erase(at);
    }
    if (std::size_t dot = posix.find('.'); dot != std::string::npos) posix.erase(dot);
    if (posix.empty() || posix == "C" || posix == "POSIX") return "en_US";
    std::string script;
    if (modifier == "latin") script = "Latn";
    if (modifier == "cyrillic") script = "Cyrl";
    if (!script.empty()) {
        std::size_t underscore = posix.find('_');
        std::string language = posix.substr(0, underscore);
        std::string rest = underscore == std::string::npos ? std::string() : posix.substr(underscore);
        posix = language + "_" + script + rest;
    }
    return posix;
}

const TextCollator& userCollator() {
    static const TextCollator collator(userCollationLocale());
    return collator;
}

std::string icuLocaleForLanguageId(int languageId) {
    struct Entry {
        int id;
        const char* locale;
    };
    // The sort orders a Jet database names (1033 is "General").
    static const Entry table[] = {
        {1033, "en_US"}, {1029, "cs_CZ"}, {1031, "de_DE"}, {1036, "fr_FR"}, {1040, "it_IT"},
        {1034, "es_ES"}, {3082, "es_ES"}, {1045, "pl_PL"}, {1038, "hu_HU"}, {1051, "sk_SK"},
        {1049, "ru_RU"}, {1053, "sv_SE"}, {1030, "da_DK"}, {1043, "nl_NL"}, {1044, "nb_NO"},
        {1035, "fi_FI"}, {1055, "tr_TR"}, {1032, "el_GR"}, {1026, "bg_BG"}, {1050, "hr_HR"},
        {1048, "ro_RO"}, {1060, "sl_SI"}, {1058, "uk_UA"}, {1061, "et_EE"}, {1062, "lv_LV"},
        {1063, "lt_LT"}, {1039, "is_IS"}, {1037, "he_IL"}, {1025, "ar_SA"}, {1054, "th_TH"},
        {1066, "vi_VN"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {2052, "zh_CN"}, {1028, "zh_TW"},
    };
    for (const Entry& entry : table)
        if (entry.id == languageId) return entry.locale;
    return "";
}

}  // namespace kolmar::platform
