// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the rows of one table of a Jet database as the npm package mdb-reader reads them:
// one JSON array of the values per line, in stored order.
//   node read_table.mjs FILE TABLE
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, tableName] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));
const table = reader.getTable(tableName);
const columns = table.getColumnNames();
for (const row of table.getData()) console.log(JSON.stringify(columns.map((name) => row[name])));
