#include "navaids/existing_navaid_reader.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/text_words.h"
#include "navaids/navaid_words.h"
#include "navaids/table_fields.h"
#include "platform/io_error.h"
#include "platform/paths.h"

namespace kolmar::navaids {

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
        if (raw.size() < data::LineWords::kLineLimit) raw.push_back(c);
        if (collapsed.size() < data::LineWords::kLineLimit &&
            !(c == ' ' && !collapsed.empty() && collapsed.back() == ' '))
            collapsed.push_back(c);
    }
    bool startsWith(std::string_view prefix) const {
        return std::string_view(raw).substr(0, prefix.size()) == prefix;
    }
};

// Reads a file line by line in blocks. A line ends at LF; a CR directly before the LF is not
// part of it; a last line without LF is still a line.
class LineFile {
public:
    explicit LineFile(std::string nativePath) : nativePath_(std::move(nativePath)) {
        errno = 0;
        file_ = std::fopen(nativePath_.c_str(), "rb");
        if (!file_) platform::throwIoError(errno, nativePath_);
        buffer_.resize(1 << 16);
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
        bool pendingCr = false;
        while (moreData()) {
            const char c = buffer_[position_++];
            if (c == '\n') return true;  // a CR just before it is dropped
            if (pendingCr) line.add('\r');
            pendingCr = c == '\r';
            if (!pendingCr) line.add(c);
        }
        if (pendingCr) line.add('\r');  // a CR at the very end, with no LF after it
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
    std::string nativePath_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

// A marker row (codes 7 and 8): every field from the words of the collapsed line; the name
// is words 9 to 26 joined by single blanks.
void takeMarker(data::WorkTable& navxp, const NavxpFields& f, const NavLine& line) {
    const data::LineWords words(line.collapsed);
    std::string name;
    for (int n = 9; n <= data::LineWords::kMaxWords; ++n) {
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
    navxp.setText(f.name, data::trimControls(name));
    navxp.post();
}

// The runway key: the airport code (word 9) directly followed by the runway (word 10).
std::string runwayKey(const data::LineWords& words) {
    std::string key(words.word(9));
    key += words.word(10);
    return key;
}

// A glideslope or ILS-DME position.
void takePosition(data::WorkTable& table, const PositionFields& f, const data::LineWords& words) {
    table.append();
    table.setText(f.id, runwayKey(words));
    table.setDouble(f.lat, decimalWord(words.word(2)));
    table.setDouble(f.lon, decimalWord(words.word(3)));
    table.post();
}

void takeLocalizer(data::WorkTable& iloc, const PositionFields& f, int hdg,
                   const data::LineWords& words) {
    iloc.append();
    iloc.setText(f.id, runwayKey(words));
    iloc.setDouble(f.lat, decimalWord(words.word(2)));
    iloc.setDouble(f.lon, decimalWord(words.word(3)));
    iloc.setDouble(hdg, decimalWord(words.word(7)));
    iloc.post();
}

}  // namespace

void readExistingNavaids(data::ConversionState& state) {
    state.navxp.close();
    state.navxp.open();
    state.iloc.open();
    state.igs.open();
    state.idme.open();

    const NavxpFields navxpFields(state.navxp);
    const PositionFields ilocFields(state.iloc);
    const int ilocHdg = state.iloc.fieldIndex("hdg");
    const PositionFields igsFields(state.igs);
    const PositionFields idmeFields(state.idme);

    LineFile file(platform::nativePath(state.originalNavaidFile()));
    NavLine line;

    // Everything before the first localizer row is passed over.
    bool have = file.readLine(line);
    while (have && !line.startsWith("4 ") && file.moreData()) have = file.readLine(line);

    // A line is handled only while the file holds data after it: the last line of the file
    // (the "99" line of a complete file) never is.
    while (have && file.moreData()) {
        if (line.startsWith("13")) break;
        if (line.startsWith("7 ") || line.startsWith("8 ")) {
            takeMarker(state.navxp, navxpFields, line);
        } else if (line.startsWith("4 ")) {
            takeLocalizer(state.iloc, ilocFields, ilocHdg, data::LineWords(line.raw));
        } else if (line.startsWith("6 ")) {
            takePosition(state.igs, igsFields, data::LineWords(line.raw));
        } else if (line.startsWith("12")) {
            const data::LineWords words(line.raw);
            if (words.word(11) == "DME-ILS") takePosition(state.idme, idmeFields, words);
        }
        have = file.readLine(line);
    }
    file.close();
}

}  // namespace kolmar::navaids
