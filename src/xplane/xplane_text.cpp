// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xplane_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "xplane/xplane_file.h"

namespace kolmar::xplane {

namespace {

// Significant digits the value is brought to before the decimals are kept.
constexpr int kSignificantDigits = 18;

std::string padLeft(std::string_view text, int width) {
    std::string out;
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (text.size() < w) {
        out.reserve(w);
        out.append(w - text.size(), ' ');
    }
    out.append(text);
    return out;
}

constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kQuickDecimals = 9;

// 10^exponent, for exponents down to -40 (below that, 0, which no margin needs).
long double powerOfTen(int exponent) {
    static const std::vector<long double> powers = [] {
        std::vector<long double> table;
        for (int e = -40; e <= 20; ++e) table.push_back(std::pow(10.0L, e));
        return table;
    }();
    if (exponent < -40) return 0;
    return powers[static_cast<std::size_t>(std::min(exponent, 20) + 40)];
}

// 2^exponent, for exponents from -120 to 0.
long double powerOfTwo(int exponent) {
    static const std::vector<long double> powers = [] {
        std::vector<long double> table;
        for (int e = 0; e <= 120; ++e) table.push_back(std::ldexp(1.0L, -e));
        return table;
    }();
    return powers[static_cast<std::size_t>(-exponent)];
}

// A 53-bit number times a 32-bit one, as two 64-bit halves.
struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

Wide multiply(std::uint64_t a, std::uint32_t b) {
    const std::uint64_t lowPart = (a & 0xFFFFFFFFu) * b;
    const std::uint64_t highPart = (a >> 32) * b + (lowPart >> 32);
    return {highPart >> 32, (highPart << 32) | (lowPart & 0xFFFFFFFFu)};
}

// |x| * 10^decimals rounded as fixedPointText rounds it, worked out from the exact binary
// value, when that is sure to agree with the 18-digit decimal form: unless the exact value
// lies within half a unit of the eighteenth digit from a half of the last decimal, both round
// to the same integer (the eighteenth digit cannot move it across the half). Nothing for
// values beyond that reach (below about 1e-20, from 2^32 on) and for more than 9 decimals.
std::optional<std::uint64_t> quickScaledMagnitude(double magnitude, int decimals) {
    if (decimals > kQuickDecimals || !(magnitude < 4294967296.0)) return std::nullopt;
    if (magnitude == 0) return 0;
    // magnitude = mantissa / 2^shift, and below 2^exponent; subnormal values take the long way.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biasedExponent = static_cast<int>(bits >> 52);
    if (biasedExponent == 0) return std::nullopt;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exponent = biasedExponent - 1022;
    const int shift = 53 - exponent;  // from 21 on
    if (shift > 120) return std::nullopt;

    const Wide scaled = multiply(mantissa, kPowersOfTen[decimals]);
    std::uint64_t whole;
    long double part;  // the fraction of the scaled magnitude
    if (shift < 64) {
        whole = (scaled.high << (64 - shift)) | (scaled.low >> shift);
        part = static_cast<long double>(scaled.low & ((std::uint64_t{1} << shift) - 1)) * powerOfTwo(-shift);
    } else {
        whole = scaled.high >> (shift - 64);
        const std::uint64_t highPart = scaled.high & ((std::uint64_t{1} << (shift - 64)) - 1);
        part = static_cast<long double>(highPart) * powerOfTwo(64 - shift) +
               static_cast<long double>(scaled.low) * powerOfTwo(-shift);
    }
    // Half a unit of the eighteenth significant digit, in units of the last decimal, with
    // room for the rounding of `part`: 10^(e + decimals - 17) / 2, e an upper bound of the
    // decimal exponent of the magnitude (which is below 2^exponent).
    const int decimalExponent = (exponent * 30103 + (exponent > 0 ? 99999 : 0)) / 100000;  // ceil(exponent * 0.30103)
    const long double margin = 0.5L * powerOfTen(decimalExponent + decimals - 17) +
                               4 * std::numeric_limits<long double>::epsilon();
    if (std::fabs(part - 0.5L) <= margin) return std::nullopt;
    return whole + (part > 0.5L ? 1 : 0);
}

// Appends the text of the rounded |x| * 10^decimals: integer part, full stop, decimals; sign
// and blanks in front.
void appendScaledText(std::string& out, std::uint64_t scaled, bool minus, int width, int decimals) {
    char digits[32];
    char* end = digits + sizeof digits;
    char* p = end;
    for (int i = 0; i < decimals; ++i, scaled /= 10) *--p = static_cast<char>('0' + scaled % 10);
    if (decimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    } while (scaled > 0);
    if (minus) *--p = '-';
    const auto length = static_cast<int>(end - p);
    if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
    out.append(p, static_cast<std::size_t>(length));
}

// Appends fixedPointText(x, width, decimals).
void appendFixedPoint(std::string& out, double x, int width, int decimals) {
    if (!std::isnan(x) && !std::isinf(x))
        if (const std::optional<std::uint64_t> scaled = quickScaledMagnitude(std::fabs(x), std::max(decimals, 0))) {
            appendScaledText(out, *scaled, x < 0 && *scaled != 0, width, std::max(decimals, 0));
            return;
        }
    out += fixedPointTextByDigits(x, width, decimals);
}

}  // namespace

std::string fixedPointText(double x, int width, int decimals) {
    std::string text;
    appendFixedPoint(text, x, width, decimals);
    return text;
}

std::string fixedPointTextByDigits(double x, int width, int decimals) {
    if (std::isnan(x)) return padLeft("NAN", width);
    if (std::isinf(x)) return padLeft(x < 0 ? "-INF" : "INF", width);
    if (decimals < 0) decimals = 0;
    const double magnitude = std::fabs(x);

    // |x| as d.ddddddddddddddddde±XX: exact, rounded to nearest with ties to even, and
    // independent of the locale.
    char sci[48];
    const std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, magnitude,
                                                 std::chars_format::scientific, kSignificantDigits - 1);
    char mantissa[kSignificantDigits];
    int exponent = 0;
    {
        const char* p = sci;
        int n = 0;
        for (; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.' && n < kSignificantDigits) mantissa[n++] = *p;
        ++p;  // past 'e'
        const bool expNegative = p < r.ptr && *p == '-';
        if (p < r.ptr && (*p == '+' || *p == '-')) ++p;
        for (; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
        if (expNegative) exponent = -exponent;
    }

    // The integer |x| * 10^decimals: the mantissa digits of weight 10^-decimals or more
    // (zeros beyond the eighteenth), one place in front left free for a carry.
    const long long keptDigits = static_cast<long long>(exponent) + decimals + 1;
    std::string digits;
    digits.reserve(static_cast<std::size_t>(keptDigits > 0 ? keptDigits : 0) + 1);
    digits += '0';
    for (long long i = 0; i < keptDigits; ++i) digits += i < kSignificantDigits ? mantissa[i] : '0';
    // The first dropped digit decides; an exact half goes up, away from zero. A value whose
    // first significant digit lies two places or more below the last kept one drops to 0.
    if (keptDigits >= 0 && keptDigits < kSignificantDigits && mantissa[keptDigits] >= '5') {
        std::size_t i = digits.size();
        while (digits[i - 1] == '9') digits[--i] = '0';
        ++digits[i - 1];  // the free place in front stops the carry at the latest
    }

    // At least decimals + 1 digits: a single 0 before the full stop when below 1.
    const std::size_t minimum = static_cast<std::size_t>(decimals) + 1;
    if (digits.size() < minimum) digits.insert(0, minimum - digits.size(), '0');
    std::size_t start = 0;
    while (digits.size() - start > minimum && digits[start] == '0') ++start;
    const bool nonzero = digits.find_first_not_of('0', start) != std::string::npos;

    // Sign, integer part, full stop, decimals; blanks in front up to the width.
    const bool minus = x < 0 && nonzero;
    const std::size_t integerDigits = digits.size() - start - static_cast<std::size_t>(decimals);
    const std::size_t textLength = (minus ? 1 : 0) + integerDigits + (decimals > 0 ? minimum : 0);
    const std::size_t padding =
        width > 0 && textLength < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - textLength : 0;
    std::string text;
    text.reserve(padding + textLength);
    text.append(padding, ' ');
    if (minus) text += '-';
    text.append(digits, start, integerDigits);
    if (decimals > 0) {
        text += '.';
        text.append(digits, start + integerDigits, static_cast<std::size_t>(decimals));
    }
    return text;
}

std::string integerText(long long value, int width) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return padLeft(std::string_view(text, static_cast<std::size_t>(r.ptr - text)), width);
}

std::string CoordinateText(double value, Axis axis, int decimals) {
    const double m = std::fabs(value);
    std::string out;
    out += value < 0 ? '-' : ' ';
    // The zeros in front are decided on the value as read, before rounding.
    if (axis == Axis::Longitude && m < 100) out += '0';
    if (m < 10) out += '0';
    appendFixedPoint(out, m, 0, decimals);
    return out;
}

std::string versionLine(int version, std::string_view cycleName) {
    std::string line = std::to_string(version);
    line += kClassicVersionText;
    line += cycleName.substr(0, 2);
    line += '.';
    if (cycleName.size() > 2) line += cycleName.substr(2, 2);
    return line;
}

void writeHeaderLines(XPlaneFile& file, std::string_view versionLine, AfterVersionLine after) {
    file.writeLine("I");
    file.writeLine(versionLine);
    if (after == AfterVersionLine::EmptyLine) file.writeLine("");
}

void WriteFileHeader(XPlaneFile& file, int version, std::string_view cycleName) {
    writeHeaderLines(file, versionLine(version, cycleName), AfterVersionLine::EmptyLine);
}

}  // namespace kolmar::xplane
