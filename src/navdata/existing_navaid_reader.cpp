// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/existing_navaid_reader.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/text_words.h"
#include "navdata/navaid_words.h"
#include "navdata/table_fields.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace kolmar::navdata {

namespace {

// One line of the file as the reader needs it. Only the first 255 characters of a line
// carry words, so a line is kept only that far: as read, and with its runs of blanks
// collapsed (the form a marker row is read in). Lines of any length cost no more memory.
struct NavLine {
    std::string raw;        // the first 255 characters of the line
    std::string collapsed;  // the first 255 characters of the line with blank runs collapsed

    void clear() {
        raw.clear();
        collapsed.clear();
    }
    void add(char c) {
        if (raw.size() < LineWords::kLineLimit) raw.push_back(c);
        if (collapsed.size() < LineWords::kLineLimit &&
            !(c == ' ' && !collapsed.empty() && collapsed.back() == ' '))
            collapsed.push_back(c);
    }
    bool startsWith(std::string_view prefix) const {
        return std::string_view(raw).substr(0, prefix.size()) == prefix;
    }
};

// Reads a file line by line in blocks. A line ends at LF, at CR LF or at a CR alone (files
// saved with the old Macintosh line ends); a last line without a line end is still a line. A
// file saved in UTF-16, or in UTF-8 with its mark, is converted to the ANSI code page as a
// whole and read from memory.
class LineFile {
public:
    explicit LineFile(std::string nativePath) : nativePath_(std::move(nativePath)) {
        errno = 0;
        file_ = std::fopen(nativePath_.c_str(), "rb");
        if (!file_) platform::throwIoError(errno, nativePath_);
        buffer_.resize(1 << 16);
        if (moreData()) {
            const std::string_view head(buffer_.data(), filled_);
            if (const auto encoding = platform::textEncoding(head); encoding != platform::TextEncoding::Ansi)
                readAllAs(encoding);
        }
    }
    ~LineFile() {
        if (file_) std::fclose(file_);
    }
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Reads the next line into `line`; false when the file holds no further data.
    bool readLine(NavLine& line) {
        line.clear();
        if (!moreData()) return false;
        while (moreData()) {
            const char c = buffer_[position_++];
            if (c == '\n') return true;
            if (c == '\r') {
                if (moreData() && buffer_[position_] == '\n') ++position_;
                return true;
            }
            line.add(c);
        }
        return true;
    }

    // True when the file holds data after what has been read.
    bool moreData() {
        if (position_ < filled_) return true;
        if (atEnd_) return false;
        errno = 0;
        filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        position_ = 0;
        if (filled_ < buffer_.size()) {
            if (std::ferror(file_)) platform::throwIoError(errno ? errno : EIO, nativePath_);
            atEnd_ = true;
        }
        return filled_ > 0;
    }

    void close() {
        if (file_ && std::fclose(file_) != 0) {
            file_ = nullptr;
            platform::throwIoError(errno ? errno : EIO, nativePath_);
        }
        file_ = nullptr;
    }

private:
    void readAllAs(platform::TextEncoding encoding) {
        std::string bytes(buffer_.data(), filled_);
        while (!atEnd_) {
            filled_ = 0;
            if (moreData()) bytes.append(buffer_.data(), filled_);
        }
        const std::string text = platform::ansiTextOf(bytes, encoding);
        buffer_.assign(text.begin(), text.end());
        filled_ = buffer_.size();
        position_ = 0;
    }

    std::string nativePath_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

// A marker row (codes 7, 8 and 9): every field from the words of the collapsed line; the name
// is words 9 to 26 joined by single blanks.
void takeMarker(WorkTable& navxp, const NavxpFields& f, const NavLine& line) {
    const LineWords words(line.collapsed);
    std::string name;
    for (int n = 9; n <= LineWords::kMaxWords; ++n) {
        name += words.word(n);
        name += ' ';
    }
    navxp.append();
    navxp.setInteger(f.typ, integerWord(words.word(1)));
    navxp.setDouble(f.lat, decimalWord(words.word(2)));
    navxp.setDouble(f.lon, decimalWord(words.word(3)));
    navxp.setInteger(f.elev, integerWord(words.word(4)));
    navxp.setInteger(f.freq, integerWord(words.word(5)));
    navxp.setInteger(f.dist, integerWord(words.word(6)));
    navxp.setDouble(f.flags, decimalWord(words.word(7)));
    navxp.setText(f.id, words.word(8));
    navxp.setText(f.name, trimControls(name));
}

// The runway key: the airport code (word 9) directly followed by the runway (word 10).
std::string runwayKey(const LineWords& words) {
    std::string key(words.word(9));
    key += words.word(10);
    return key;
}

// The record of a localizer, glideslope or ILS-DME position: the runway key, the position with
// its elevation (word 4) and the navaid's own ident (word 8), by which two localizers of one
// runway are told apart. Word 7 (the localizer's bearing, the DME's bias) goes into `extra`
// when the table has it.
void takePosition(WorkTable& table, const PositionFields& f, int extra, const LineWords& words) {
    table.append();
    table.setText(f.id, runwayKey(words));
    table.setDouble(f.lat, decimalWord(words.word(2)));
    table.setDouble(f.lon, decimalWord(words.word(3)));
    table.setInteger(f.elev, integerWord(words.word(4)));
    table.setText(f.ident, words.word(8));
    if (extra >= 0) table.setDouble(extra, decimalWord(words.word(7)));
}

// A VOR row (code 3): its ident (word 8), position and slaved variation (word 7).
void noteVor(VorVariations& vors, const NavLine& line) {
    const LineWords words(line.raw);
    vors.add(words.word(8), decimalWord(words.word(2)), decimalWord(words.word(3)), decimalWord(words.word(7)));
}

// The greatest magnitude of word 7 of a row the reader takes: a bearing, a variation or a
// DME's bias for most; a localizer's magnetic course x 360 + its bearing, as a file of
// X-Plane 11 or 12 gives it; a glideslope's angle x 100 000 + its bearing.
constexpr double kBearingLimit = 360.0;
constexpr double kLocalizerLimit = 360.0 * 361;
constexpr double kGlideslopeLimit = 90.0 * 100000 + 360;

// Whether the row's position (words 2 and 3) and word 7 lie in their ranges: no navaid stands
// outside them, and a number beyond them would reach the written file as it is.
bool inRanges(const LineWords& words, double figureLimit) {
    const double latitude = decimalWord(words.word(2));
    const double longitude = decimalWord(words.word(3));
    const double figure = decimalWord(words.word(7));
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180 && figure >= -figureLimit &&
           figure <= figureLimit;
}

}  // namespace

void clearExistingNavaidTables(ConversionState& state) {
    state.navxp.close();
    state.navxp.open();
    state.iloc.open();
    state.igs.open();
    state.idme.open();
    state.oldVors.clear();
}

void readExistingNavaids(ConversionState& state) {
    clearExistingNavaidTables(state);

    const NavxpFields navxpFields(state.navxp);
    const PositionFields ilocFields(state.iloc);
    const int ilocHdg = state.iloc.fieldIndex("hdg");
    const PositionFields igsFields(state.igs);
    const PositionFields idmeFields(state.idme);
    const int idmeBias = state.idme.fieldIndex("bias");
    constexpr int kNoExtra = -1;

    const std::string path = state.originalNavaidFile();
    LineFile file(platform::nativePath(path));
    NavLine line;

    // The ILS part of the file begins with its first localizer row, of an ILS (4) or without
    // glideslope (5: LOC, LDA, SDF); nothing before it is taken but the VORs, which precede it
    // in X-Plane's order of row codes. A line of the ILS part is handled only while the file
    // holds data after it (the last line, the "99" line of a complete file, never is), and the
    // part ends at the first row code 13. VOR rows are noted wherever they stand.
    // A row taken with a position or figure outside its range is passed over and counted.
    std::size_t passedOver = 0;
    const auto inItsRanges = [&passedOver](const LineWords& words, double figureLimit) {
        if (inRanges(words, figureLimit)) return true;
        ++passedOver;
        return false;
    };
    bool inIlsPart = false;
    bool ilsPartEnded = false;
    while (file.readLine(line)) {
        const bool lastLine = !file.moreData();
        if (line.startsWith("3 ") && inItsRanges(LineWords(line.raw), kBearingLimit))
            noteVor(state.oldVors, line);
        if (ilsPartEnded) continue;
        if (!inIlsPart) inIlsPart = line.startsWith("4 ") || line.startsWith("5 ");
        if (!inIlsPart || lastLine) continue;

        if (line.startsWith("13")) {
            ilsPartEnded = true;
        } else if (line.startsWith("7 ") || line.startsWith("8 ") || line.startsWith("9 ")) {
            if (inItsRanges(LineWords(line.collapsed), kBearingLimit)) takeMarker(state.navxp, navxpFields, line);
        } else if (line.startsWith("4 ") || line.startsWith("5 ")) {
            const LineWords words(line.raw);
            if (inItsRanges(words, kLocalizerLimit)) takePosition(state.iloc, ilocFields, ilocHdg, words);
        } else if (line.startsWith("6 ")) {
            const LineWords words(line.raw);
            if (inItsRanges(words, kGlideslopeLimit)) takePosition(state.igs, igsFields, kNoExtra, words);
        } else if (line.startsWith("12")) {
            const LineWords words(line.raw);
            if (words.word(11) == "DME-ILS" && inItsRanges(words, kBearingLimit))
                takePosition(state.idme, idmeFields, idmeBias, words);
        }
    }
    file.close();

    if (passedOver > 0)
        state.warnings.push_back(platform::pathText(path) + ": " + std::to_string(passedOver) +
                                 (passedOver == 1 ? " row was" : " rows were") +
                                 " passed over, with a number outside its range");

    if (!inIlsPart)
        state.warnings.push_back(platform::pathText(path) +
                                 ": no localizer line (row code 4 or 5) in this copy of X-Plane's navaid file, so no "
                                 "marker beacons or ILS positions could be taken from it");
}

}  // namespace kolmar::navdata
