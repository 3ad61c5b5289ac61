// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-mkdb: builds a Jet 4 (Access 2000) database from a folder of tables kept as
// tab-separated text, one NAME.tsv file per table.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "jet/create/jet_writer.h"
#include "kolmar-mkdb/tsv_tables.h"
#include "platform/error.h"
#include "platform/version.h"

namespace {

const char* const kUsage =
    "Usage: kolmar-mkdb TABLES_DIR OUTPUT.mdb\n"
    "       kolmar-mkdb --help | --version\n"
    "\n"
    "Builds an Access 2000 (Jet 4) database OUTPUT.mdb holding one table per file NAME.tsv\n"
    "of TABLES_DIR (tables in the order of the file names). An existing OUTPUT.mdb is\n"
    "replaced only when the new file is complete.\n"
    "\n"
    "A table file is tab-separated UTF-8 text (a byte-order mark at its start is skipped),\n"
    "lines ending in LF or CR LF. Its first line names the columns as NAME:TYPE, with TYPE one of\n"
    "  TEXT(n)  a text of at most n characters (1 to 255)\n"
    "  MEMO     a long text\n"
    "  BYTE     0 to 255\n"
    "  INT      -32768 to 32767\n"
    "  LONG     -2147483648 to 2147483647\n"
    "  DOUBLE   a double, read in the C locale to the nearest value\n"
    "  BOOL     0 or 1\n"
    "Each further line is a row with one cell per column; an empty cell is NULL (a BOOL cell\n"
    "cannot be empty).\n"
    "\n"
    "Primary key: the column whose heading ends in :KEY (for example Ident:TEXT(5):KEY),\n"
    "otherwise a column named ID. Its cells must be present and distinct; a key text holds\n"
    "only characters of the Windows code pages 1250 to 1258, and two key texts are distinct when\n"
    "Jet's General sort order tells them apart (letter case and trailing blanks do not count);\n"
    "a MEMO or BOOL column cannot be the key. A table name holds only letters and digits; a\n"
    "column name has 1 to 64 characters, does not begin with a blank and holds no control\n"
    "character, \".\", \"!\", \"`\", \"[\" or \"]\".\n"
    "\n"
    "Every object of the database is dated now, or at SOURCE_DATE_EPOCH (seconds since\n"
    "1970) when that variable is set.\n"
    "\n"
    "Exit status: 0 when the database was written, 1 on an error (printed with the file,\n"
    "line and column at fault), 2 on wrong arguments.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << kolmar::platform::versionText("kolmar-mkdb");
        return 0;
    }
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        kolmar::jet::create::DatabaseWriter writer;
        if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
            char* end = nullptr;
            errno = 0;
            long long seconds = std::strtoll(epoch, &end, 10);
            if (errno != 0 || *end != '\0' || seconds < 0) {
                std::cerr << "kolmar-mkdb: SOURCE_DATE_EPOCH \"" << epoch << "\" is not a number of seconds\n";
                return 2;
            }
            writer.setTimestamp(static_cast<std::time_t>(seconds));
        }
        std::filesystem::path folder = argv[1];
        for (auto& table : kolmar::mkdb::readTsvFolder(folder)) {
            const std::filesystem::path file = folder / (table.name + ".tsv");
            kolmar::mkdb::addTsvTable(writer, std::move(table), file);
        }
        writer.write(argv[2]);
    } catch (const kolmar::Error& error) {
        std::cerr << "kolmar-mkdb: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "kolmar-mkdb: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
