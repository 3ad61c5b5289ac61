#include <iostream>
#include "jet/database.h"
#include "jet/result_data.h"
#include "jet/writer/jet_writer.h"
using namespace kolmar::jet;
int main(int argc, char** argv) {
    writer::DatabaseWriter w;
    writer::TableContents a{"A", {{"ID", ColumnType::Long}, {"Name", ColumnType::Text, 20}}, {}, ""};
    for (int i = 1; i <= 3000; ++i) a.rows.push_back({std::int64_t{i}, std::string("n") + std::to_string(i % 97)});
    writer::TableContents b{"B", {{"ID", ColumnType::Long}, {"AID", ColumnType::Long}}, {}, ""};
    for (int i = 1; i <= 50; ++i) b.rows.push_back({std::int64_t{i}, std::int64_t{i % 2 ? i : 100000 + i}});
    w.addTable(a); w.addTable(b);
    w.write("/tmp/probe/t.mdb");
    Database db;
    db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/probe/t.mdb;Persist Security Info=False");
    db.open();
    for (std::string sql : {std::string(argc > 1 ? argv[1] : "SELECT B.ID, A.ID FROM A RIGHT JOIN B ON A.ID = B.AID ORDER BY B.ID")}) {
        auto r = db.select(sql);
        std::cout << sql << " -> " << r->rowCount() << " rows\n";
        auto r2 = db.select("SELECT TOP 100000 " + sql.substr(7));
        std::cout << "TOP: " << r2->rowCount() << " rows\n";
    }
}
