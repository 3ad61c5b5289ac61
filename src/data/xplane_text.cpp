#include "data/xplane_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "data/xplane_file.h"

namespace kolmar::data {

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

}  // namespace

std::string fixedPointText(double x, int width, int decimals) {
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
    std::string digits = fixedPointText(m, 0, decimals);
    std::string out;
    out.reserve(digits.size() + 3);
    out += value < 0 ? '-' : ' ';
    // The zeros in front are decided on the value as read, before rounding.
    if (axis == Axis::Longitude && m < 100) out += '0';
    if (m < 10) out += '0';
    out += digits;
    return out;
}

std::string versionLine(int version, std::string_view cycleName) {
    std::string line = std::to_string(version);
    line += " Version - 20";
    line += cycleName.substr(0, 2);
    line += '.';
    if (cycleName.size() > 2) line += cycleName.substr(2, 2);
    return line;
}

void WriteFileHeader(XPlaneFile& file, int version, std::string_view cycleName) {
    file.writeLine("I");
    file.writeLine("");
    file.writeLine(versionLine(version, cycleName));
    file.writeLine("");
}

}  // namespace kolmar::data
