// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Field indices of the navaid working tables, resolved once per pass: the passes run over
// tens of thousands of records and address fields by index, not by name.

#include "navdata/work_table.h"

namespace kolmar::navdata {

// `navxp`: the records of the new navaid file.
struct NavxpFields {
    explicit NavxpFields(const WorkTable& t)
        : typ(t.fieldIndex("typ")), lat(t.fieldIndex("lat")), lon(t.fieldIndex("lon")),
          elev(t.fieldIndex("elev")), freq(t.fieldIndex("freq")), dist(t.fieldIndex("dist")),
          flags(t.fieldIndex("flags")), id(t.fieldIndex("id")), name(t.fieldIndex("name")) {}
    int typ, lat, lon, elev, freq, dist, flags, id, name;
};

// `iloc`, `igs` and `idme`: positions by runway key, with the navaid's ident and elevation
// (`iloc` also has `hdg`, `idme` `bias`).
struct PositionFields {
    explicit PositionFields(const WorkTable& t)
        : id(t.fieldIndex("id")), lat(t.fieldIndex("lat")), lon(t.fieldIndex("lon")), ident(t.fieldIndex("ident")),
          elev(t.fieldIndex("elev")) {}
    int id, lat, lon, ident, elev;
};

}  // namespace kolmar::navdata
