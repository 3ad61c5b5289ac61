// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Field indices of the lookup tables of the old navaid file's ILS parts, resolved once per
// pass: the passes run over tens of thousands of records and address fields by index.

#include "navdata/work_table.h"

namespace kolmar::navdata {

// `iloc`, `igs` and `idme`: positions by runway key, with the navaid's ident and elevation
// (`iloc` also has `hdg`, `idme` `bias`).
struct PositionFields {
    explicit PositionFields(const WorkTable& t)
        : id(t.fieldIndex("id")), lat(t.fieldIndex("lat")), lon(t.fieldIndex("lon")), ident(t.fieldIndex("ident")),
          elev(t.fieldIndex("elev")) {}
    int id, lat, lon, ident, elev;
};

}  // namespace kolmar::navdata
